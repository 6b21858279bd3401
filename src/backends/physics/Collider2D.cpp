#include "backends/physics/Collider2D.h"

#include "backends/physics/PhysicsWorld.h"
#include "engine/Object.h"

namespace engine {

namespace {
float Cross(Vector2 a, Vector2 b) {
    return a.x * b.y - a.y * b.x;
}
}  // namespace

Collider2D::~Collider2D() = default;  // OnDisable already took the fixture away

void Collider2D::Awake() {
    PhysicsWorld::Of(GetObject().GetEngine());
}

void Collider2D::OnEnable() {
    PhysicsWorld::Of(GetObject().GetEngine()).AddCollider(*this);
}

void Collider2D::OnDisable() {
    if (m_world) m_world->RemoveCollider(*this);
}

void Collider2D::OnDestroy() {
    if (m_world) m_world->RemoveCollider(*this);
}

void Collider2D::SetIsTrigger(bool trigger) {
    if (trigger == m_isTrigger) return;
    m_isTrigger = trigger;
    if (PhysicsWorld* w = m_world) {
        // A fresh fixture: Box2D would carry the old contact over unreported.
        w->RemoveCollider(*this);
        if (IsActiveAndEnabled() && !m_world) w->AddCollider(*this);  // an exit callback may have disabled us
    }
}

void Collider2D::SetOffset(Vector2 offset) {
    if (offset == m_offset) return;
    m_offset = offset;
    ShapeChanged();
}

void Collider2D::SetMaterial(const PhysicsMaterial2D& material) {
    m_material = material;
    if (m_world) m_world->ApplyMaterial(*this);
}

void Collider2D::ShapeChanged() {
    if (m_world) m_world->RebuildFixture(*this);
}

Rigidbody2D* Collider2D::AttachedRigidbody() const {
    return m_world ? m_attached : PhysicsWorld::NearestBody(GetObject());
}

bool Collider2D::OverlapPoint(Vector2 p) const {
    if (!IsActiveAndEnabled()) return false;
    ColliderShape s = WorldShape();
    if (s.circle) return (p - s.center).SqrLength() <= s.radius * s.radius;
    // Inside a convex quad: on the same side of all four edges, either winding.
    int positive = 0, negative = 0;
    for (int i = 0; i < 4; ++i) {
        float side = Cross(s.corners[(i + 1) % 4] - s.corners[i], p - s.corners[i]);
        positive += side > 0;
        negative += side < 0;
    }
    return positive == 0 || negative == 0;
}

Vector2 Collider2D::WorldCenter() const {
    return WorldShape().center;
}

}  // namespace engine
