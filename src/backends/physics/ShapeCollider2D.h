#pragma once
// A collider whose shape is given in the frame of the body it sits on (or in
// world units on the static body), as Box2D holds it: what a copied world is
// made of, so that its fixtures are the originals' to the bit. Made by
// PhysicsWorld::CloneInto; nothing else needs one.
#include "backends/physics/Collider2D.h"

namespace engine {

class ShapeCollider2D final : public Collider2D {
public:
    const ColliderShape& Shape() const { return m_shape; }

protected:
    ColliderShape WorldShape() const override;
    const ColliderShape* BodyFrameShape() const override { return &m_shape; }

private:
    friend class PhysicsWorld;
    ColliderShape m_shape;
};

}  // namespace engine
