/*
 * Keeps a dynamic body's settings and passes each change on to the Box2D body when there is one.
 * Drag, gravity scale and the other settings stay in members too, so a body made later can take
 * them over, while velocities live in the Box2D body and use the pending members only without one.
 * Enabling the component asks the engine's PhysicsWorld for a body, and disabling or destroying it
 * gives the body back.
 */
#include "backends/physics/Rigidbody2D.h"

#include <box2d/box2d.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <cassert>
#include <cmath>

#include "backends/physics/PhysicsWorld.h"
#include "engine/Object.h"

namespace engine {

Rigidbody2D::Rigidbody2D() = default;

Rigidbody2D::~Rigidbody2D() = default;  // OnDisable already took the body away

void Rigidbody2D::Awake() {
    PhysicsWorld::Of(GetObject().GetEngine());
}

void Rigidbody2D::OnEnable() {
    PhysicsWorld::Of(GetObject().GetEngine()).AddBody(*this);
}

void Rigidbody2D::OnDisable() {
    if (m_world) m_world->RemoveBody(*this);
}

void Rigidbody2D::OnDestroy() {
    // Once OnDisable has taken the body away m_world is null, so this does nothing the second
    // time.
    if (m_world) m_world->RemoveBody(*this);
}

Vector2 Rigidbody2D::Velocity() const {
    if (!m_body) return m_pendingVelocity;
    b2Vec2 v = m_body->GetLinearVelocity();
    return {v.x, v.y};
}

void Rigidbody2D::SetVelocity(Vector2 v) {
    if (m_body)
        m_body->SetLinearVelocity({v.x, v.y});
    else
        m_pendingVelocity = v;
}

float Rigidbody2D::AngularVelocity() const {
    // Box2D and the pending value both hold radians per second, so one conversion serves either.
    return (m_body ? m_body->GetAngularVelocity() : m_pendingAngularVelocity) * kRad2Deg;
}

void Rigidbody2D::SetAngularVelocity(float degreesPerSecond) {
    float w = degreesPerSecond * kDeg2Rad;
    if (m_body)
        m_body->SetAngularVelocity(w);
    else
        m_pendingAngularVelocity = w;
}

void Rigidbody2D::SetMass(float mass) {
    assert(mass > 0 && "a body's mass is positive");
    // Written as a negation so that NaN is refused as well; where asserts are compiled out, a bad
    // mass leaves the old one in place.
    if (!(mass > 0) || !std::isfinite(mass)) return;
    m_mass = mass;
    if (m_world) m_world->ApplyMass(*this);
}

void Rigidbody2D::SetDrag(float drag) {
    // Negative damping would speed the body up, so it counts as 0.
    m_drag = std::max(drag, 0.0f);
    if (m_body) m_body->SetLinearDamping(m_drag);
}

void Rigidbody2D::SetAngularDrag(float drag) {
    m_angularDrag = std::max(drag, 0.0f);
    if (m_body) m_body->SetAngularDamping(m_angularDrag);
}

void Rigidbody2D::SetGravityScale(float scale) {
    m_gravityScale = scale;
    if (m_body) m_body->SetGravityScale(scale);
}

void Rigidbody2D::SetFreezeRotation(bool freeze) {
    m_freezeRotation = freeze;
    if (!m_body) return;
    m_world->SettlePlacedBody();       // the mass centre is worked out from the transform
    m_body->SetFixedRotation(freeze);  // recomputes mass from the fixtures...
    m_world->ApplyMass(*this);         // ...so the mass set directly goes back on
}

void Rigidbody2D::SetCollisionDetection(CollisionDetectionMode2D mode) {
    m_detection = mode;
    if (m_body) m_body->SetBullet(mode == CollisionDetectionMode2D::Continuous);
}

void Rigidbody2D::AddForce(Vector2 force) {
    // Forces add up here until a step takes them: (1, 0) and then (2, 0) leave (3, 0) waiting.
    m_pendingForce += force;
}

void Rigidbody2D::SetPosition(Vector2 position) {
    if (m_body && m_world) {
        m_world->PlaceBody(*this, position);
        return;
    }
    Object& o = GetObject();
    // Physics has no say in depth, so the object keeps its z.
    o.SetPosition({position.x, position.y, o.Position().z});
}

Vector2 Rigidbody2D::Position() const {
    // Until the next step a code move is only on the object.
    if (!m_body || GetObject().TransformVersion() != m_syncedVersion) return GetObject().Position().XY();
    // A body placed for queries may have moved only its proxies so far; its transform must be
    // written before it is read.
    m_world->SettlePlacedBody();
    b2Vec2 p = m_body->GetPosition();
    return {p.x, p.y};
}

void* Rigidbody2D::NativeBody() const {
    if (m_world) m_world->SettlePlacedBody();
    return m_body;
}

}  // namespace engine
