#pragma once
// A dynamic Box2D body that moves its object. Colliders on the object and on
// children without a body of their own are its fixtures. While the component
// is disabled or gone there is no body: those colliders are then static, or
// join the body of a further ancestor.
#include <cstdint>
#include <vector>

#include "backends/physics/PhysicsTypes.h"
#include "engine/Component.h"

class b2Body;

namespace engine {

class PhysicsWorld;

class Rigidbody2D : public Component {
public:
    Rigidbody2D();
    ~Rigidbody2D() override;

    Vector2 Velocity() const;
    void SetVelocity(Vector2 v);
    float AngularVelocity() const;  // degrees per second
    void SetAngularVelocity(float degreesPerSecond);
    // Mass set directly; rotational inertia is scaled to match and stays so
    // when colliders are added, removed or resized.
    float Mass() const { return m_mass; }
    void SetMass(float mass);
    // Linear drag: each step v <- v / (1 + dt * drag).
    float Drag() const { return m_drag; }
    void SetDrag(float drag);
    float AngularDrag() const { return m_angularDrag; }
    void SetAngularDrag(float drag);
    float GravityScale() const { return m_gravityScale; }
    void SetGravityScale(float scale);
    bool FreezeRotation() const { return m_freezeRotation; }
    void SetFreezeRotation(bool freeze);
    // Continuous makes the body a Box2D bullet: it does not tunnel through
    // other moving bodies either, only through nothing.
    CollisionDetectionMode2D CollisionDetection() const { return m_detection; }
    void SetCollisionDetection(CollisionDetectionMode2D mode);
    // A force for the next step only: v changes by force * step / mass.
    void AddForce(Vector2 force);
    // The force waiting for the next step; zero once that step has run.
    Vector2 PendingForce() const { return m_pendingForce; }
    Vector2 Position() const;
    // Puts the body exactly at a world position (its object follows), as a
    // saved table holds it; without a body, moves the object there.
    void SetPosition(Vector2 position);
    // The colliders whose fixtures sit on this body, in the order they joined it.
    const std::vector<Collider2D*>& Colliders() const { return m_colliders; }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    void* NativeBody() const;  // b2Body*, for the physics layer only

private:
    friend class PhysicsWorld;
    b2Body* m_body = nullptr;
    PhysicsWorld* m_world = nullptr;       // set while m_body exists
    std::vector<Collider2D*> m_colliders;  // whose fixtures sit on m_body
    float m_mass = 1.0f;
    float m_drag = 0.0f;
    float m_angularDrag = 0.05f;
    float m_gravityScale = 1.0f;
    bool m_freezeRotation = false;
    CollisionDetectionMode2D m_detection = CollisionDetectionMode2D::Discrete;
    // Kept while there is no body, and handed to the next one.
    Vector2 m_pendingVelocity;
    float m_pendingAngularVelocity = 0;  // radians per second
    Vector2 m_pendingForce;
    // The object's TransformVersion when body and object last agreed; any
    // other value means code moved the object and the body must follow.
    uint64_t m_syncedVersion = ~0ull;
    // The body's place as last written to (or read from) the object, so a
    // resting body costs no transform write.
    float m_writtenX = 0, m_writtenY = 0, m_writtenAngle = 0;
};

}  // namespace engine
