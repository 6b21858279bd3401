/*
 * Supplies a circle's world-space centre and radius, and rebuilds the fixture when the radius
 * changes.
 */
#include "backends/physics/CircleCollider2D.h"

#include <cmath>

#include "engine/Object.h"

namespace engine {

void CircleCollider2D::SetRadius(float radius) {
    if (radius == m_radius) return;
    m_radius = radius;
    ShapeChanged();
}

float CircleCollider2D::WorldRadius() const {
    Vector3 s = GetObject().LossyScale();
    // Mirroring must not give a negative radius: 0.5 at scale (-2, 1) becomes 1.
    return m_radius * std::max(std::fabs(s.x), std::fabs(s.y));
}

ColliderShape CircleCollider2D::WorldShape() const {
    ColliderShape s;
    s.circle = true;
    s.center = GetObject().LocalToWorld().Apply(m_offset);
    s.radius = WorldRadius();
    return s;
}

}  // namespace engine
