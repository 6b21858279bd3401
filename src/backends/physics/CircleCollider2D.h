#pragma once
#include "backends/physics/Collider2D.h"

namespace engine {

// A circle around the offset; the radius grows with the larger of the
// object's two world scales.
class CircleCollider2D : public Collider2D {
public:
    float Radius() const { return m_radius; }
    void SetRadius(float radius);
    float WorldRadius() const;

protected:
    ColliderShape WorldShape() const override;

private:
    float m_radius = 0.5f;
};

}  // namespace engine
