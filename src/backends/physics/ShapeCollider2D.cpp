/*
 * Turns a shape held in its body's frame into world units by rotating its points by the body's
 * angle and then adding its position.
 */
#include "backends/physics/ShapeCollider2D.h"

#include <cmath>

#include "backends/physics/Rigidbody2D.h"
#include "engine/Object.h"

namespace engine {

ColliderShape ShapeCollider2D::WorldShape() const {
    // For the queries that ask in world units: the body's transform applied.
    const Rigidbody2D* body = AttachedRigidbody();
    if (!body) return m_shape;
    const Vector2 at = body->Position();
    const float angle = body->GetObject().Angle() * kDeg2Rad;
    const float c = std::cos(angle), s = std::sin(angle);
    // With the body at (2, 0) and turned 90 degrees, (1, 0) goes to (2, 1).
    auto toWorld = [&](Vector2 p) { return Vector2{at.x + c * p.x - s * p.y, at.y + s * p.x + c * p.y}; };
    ColliderShape w = m_shape;
    w.center = toWorld(m_shape.center);
    // A circle's radius is the same at every angle, so its centre is enough.
    if (!w.circle)
        for (Vector2& p : w.corners) p = toWorld(p);
    return w;
}

}  // namespace engine
