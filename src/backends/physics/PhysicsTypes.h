#pragma once
// Plain data shared by the 2D physics components and queries. World units
// throughout; velocities in units per second.
#include "engine/Math.h"

namespace engine {

class Collider2D;
class Object;
class Rigidbody2D;

enum class CollisionDetectionMode2D { Discrete, Continuous };

struct PhysicsMaterial2D {
    float bounciness = 0.0f;
    float friction = 0.4f;
    // Impacts slower than this (units/s) do not bounce; Box2D's default is 1.
    float restitutionThreshold = 1.0f;
};

struct Collision2D {
    Object* gameObject = nullptr;         // the other object
    Collider2D* collider = nullptr;       // the other collider
    Collider2D* otherCollider = nullptr;  // our own collider
    Rigidbody2D* rigidbody = nullptr;     // the other body, if any
    // Our collider's velocity minus the other's, both taken at the contact
    // point just before the solver resolved the impact.
    Vector2 relativeVelocity;
    Vector2 contactPoint;
};

struct RaycastHit2D {
    Collider2D* collider = nullptr;
    Object* object = nullptr;
    Vector2 point;
    float distance = 0;
};

// Where a moving circle first touches a collider.
struct CircleCastHit2D {
    Collider2D* collider = nullptr;
    Object* object = nullptr;
    Vector2 centroid;    // the circle's centre at the touch
    Vector2 point;       // the point of touch, on the collider's surface
    Vector2 normal;      // the collider's surface normal there, towards the circle (unit)
    float distance = 0;  // how far the centre went, along the direction
};

}  // namespace engine
