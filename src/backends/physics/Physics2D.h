#pragma once
// 2D physics over Box2D 2.4. Units are world units (the screen is 10 tall);
// collider sizes are in the object's own space and scaled by its world scale,
// so a piece under the 1/192 canvas with radius 20.16 is 0.105 world units.
//
// Bodies and transforms stay in step: code that moves, turns or rescales an
// object moves its body and fixtures before the next step; after each step the
// bodies write their positions and angles back to their objects. Events are
// queued inside the step and dispatched after it on the main loop, to every
// component on the collider's object: trigger exits first, then collision and
// trigger enters, then trigger stays (every step while overlapping, the
// entering step included). Both sides of a trigger pair get the trigger events.
// Disabling, destroying or deactivating a collider that overlaps a trigger
// sends the exits at once.
#include <limits>
#include <vector>

#include "backends/physics/BoxCollider2D.h"
#include "backends/physics/CircleCollider2D.h"
#include "backends/physics/Collider2D.h"
#include "backends/physics/PhysicsDebug.h"
#include "backends/physics/PhysicsTypes.h"
#include "backends/physics/Rigidbody2D.h"

namespace engine {

class Physics2D {
public:
    // Every collider on the ray, triggers included, nearest first. A collider
    // that contains the origin is a hit at distance 0 with the origin as point.
    static std::vector<RaycastHit2D> RaycastAll(Vector2 origin, Vector2 direction,
                                                float distance = std::numeric_limits<float>::infinity());
    // World gravity in units/s^2, (0, -9.81) until set.
    static Vector2 Gravity();
    static void SetGravity(Vector2 g);
    // Shows every collider, trigger and the last rays over the scene (key F3).
    static bool DebugDraw();
    static void SetDebugDraw(bool on);
    // Outlines of every collider and, while DebugDraw is on, the last rays.
    static std::vector<DebugShape> DebugShapes();
};

}  // namespace engine
