/*
 * Forwards static calls to the current engine's physics world. Queries only look that world up and
 * fall back to empty results or default gravity, while setting gravity creates it when absent.
 */
#include "backends/physics/Physics2D.h"

#include <spdlog/spdlog.h>

#include "backends/physics/PhysicsWorld.h"
#include "engine/DebugOverlay.h"
#include "engine/Engine.h"

namespace engine {

namespace {
PhysicsWorld* CurrentWorld() {
    return Engine::HasCurrent() ? PhysicsWorld::Find(Engine::Current()) : nullptr;
}
}  // namespace

std::vector<RaycastHit2D> Physics2D::RaycastAll(Vector2 origin, Vector2 direction, float distance) {
    PhysicsWorld* w = CurrentWorld();
    return w ? w->RaycastAll(origin, direction, distance) : std::vector<RaycastHit2D>{};
}

Vector2 Physics2D::Gravity() {
    PhysicsWorld* w = CurrentWorld();
    // Matches the gravity a new PhysicsWorld starts with, so creating one doesn't change the
    // answer.
    return w ? w->Gravity() : Vector2{0.0f, -9.81f};
}

void Physics2D::SetGravity(Vector2 g) {
    if (!Engine::HasCurrent()) {
        spdlog::warn("physics: gravity set with no engine running; ignored");
        return;
    }
    // Of installs a world if needed, so gravity set before the first collider wakes is kept.
    PhysicsWorld::Of(Engine::Current()).SetGravity(g);
}

bool Physics2D::DebugDraw() {
    return DebugOverlay::On();
}

void Physics2D::SetDebugDraw(bool on) {
    DebugOverlay::Set(on);
}

std::vector<DebugShape> Physics2D::DebugShapes() {
    PhysicsWorld* w = CurrentWorld();
    return w ? w->DebugShapes() : std::vector<DebugShape>{};
}

}  // namespace engine
