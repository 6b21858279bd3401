/*
 * Turns size, offset and the object's transform into world-space corners, recomputed on each call;
 * a changed size rebuilds the fixture.
 */
#include "backends/physics/BoxCollider2D.h"

#include "engine/Object.h"

namespace engine {

void BoxCollider2D::SetSize(Vector2 size) {
    if (size == m_size) return;
    m_size = size;
    ShapeChanged();
}

ColliderShape BoxCollider2D::WorldShape() const {
    const Affine2D m = GetObject().LocalToWorld();
    const Vector2 h = m_size * 0.5f;
    ColliderShape s;
    s.circle = false;
    s.center = m.Apply(m_offset);
    // Corners go round in order, because OverlapPoint treats each neighbouring pair as an edge.
    s.corners[0] = m.Apply(m_offset + Vector2(-h.x, -h.y));
    s.corners[1] = m.Apply(m_offset + Vector2(h.x, -h.y));
    s.corners[2] = m.Apply(m_offset + Vector2(h.x, h.y));
    s.corners[3] = m.Apply(m_offset + Vector2(-h.x, h.y));
    return s;
}

}  // namespace engine
