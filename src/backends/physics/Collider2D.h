#pragma once
// Base of the 2D colliders: one Box2D fixture on the body of the nearest
// Rigidbody2D at or above the object, or on the world's static body when
// there is none. Sizes are in the object's own space, scaled by its world
// scale; the fixture is rebuilt when a rescale or a move relative to the body
// changes its shape in the body's frame.
#include <cstdint>

#include "backends/physics/PhysicsTypes.h"
#include "engine/Component.h"

class b2Fixture;

namespace engine {

class PhysicsWorld;

// A collider's outline in some frame, world units: a circle, or a box as four
// corners in order (a parallelogram when a rotated parent scales unevenly).
struct ColliderShape {
    bool circle = true;
    Vector2 center;
    float radius = 0;
    Vector2 corners[4];
};

class Collider2D : public Component {
public:
    ~Collider2D() override;
    // A trigger reports overlaps and pushes nothing. Switching while
    // overlapping ends those overlaps at once (exit events) and starts fresh
    // contacts on the next step.
    bool IsTrigger() const { return m_isTrigger; }
    void SetIsTrigger(bool trigger);
    Vector2 Offset() const { return m_offset; }
    void SetOffset(Vector2 offset);
    const PhysicsMaterial2D& Material() const { return m_material; }
    void SetMaterial(const PhysicsMaterial2D& material);
    // The body this collider belongs to: its own object's or the nearest ancestor's.
    Rigidbody2D* AttachedRigidbody() const;
    bool OverlapPoint(Vector2 worldPoint) const;
    Vector2 WorldCenter() const;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

protected:
    friend class PhysicsWorld;
    // The shape in world space, from the object's current transform.
    virtual ColliderShape WorldShape() const = 0;
    // A shape fixed in the frame of the body it sits on, used as it stands
    // instead of one worked out from the object (a copied world's colliders,
    // which must be the originals to the bit); null for the usual kind.
    virtual const ColliderShape* BodyFrameShape() const { return nullptr; }
    // Size or offset changed: rebuild now if in the world.
    void ShapeChanged();

    b2Fixture* m_fixture = nullptr;     // null while disabled or degenerate (zero size)
    PhysicsWorld* m_world = nullptr;    // set while registered with a world
    Rigidbody2D* m_attached = nullptr;  // null: on the static body
    uint64_t m_joinOrder = 0;           // when it last joined m_world: the order of its trigger events
    ColliderShape m_builtShape;         // in the body's frame, as the fixture was made
    bool m_isTrigger = false;
    Vector2 m_offset;
    PhysicsMaterial2D m_material;
    uint64_t m_syncedVersion = ~0ull;
};

}  // namespace engine
