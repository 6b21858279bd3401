#pragma once
#include "backends/physics/Collider2D.h"

namespace engine {

// An axis-aligned box in the object's space, centred on the offset; it turns
// and scales with the object.
class BoxCollider2D : public Collider2D {
public:
    Vector2 Size() const { return m_size; }
    void SetSize(Vector2 size);

protected:
    ColliderShape WorldShape() const override;

private:
    Vector2 m_size{1, 1};
};

}  // namespace engine
