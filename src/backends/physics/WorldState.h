#pragma once
// A physics world as plain values (PhysicsWorld::Capture and Restore): enough
// to make the same world again, in the same order, to the bit. Written to and
// read from JSON with every float exact (a float widened to a double is
// printed in its shortest round-trip form, so it reads back to the same bits).
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

#include "backends/physics/Collider2D.h"
#include "backends/physics/PhysicsTypes.h"

namespace engine {

struct WorldState {
    struct Body {
        std::string name, tag;
        Vector2 position, velocity, pendingForce;
        float angle = 0;  // radians, as Box2D holds it
        float spin = 0;   // radians per second
        float mass = 1, drag = 0, angularDrag = 0.05f, gravityScale = 1;
        bool freezeRotation = false, bullet = false, enabled = true;
    };
    struct Collider {
        std::string name, tag;
        int body = -1;              // index into bodies, or -1 on the static body
        bool onBodyObject = false;  // on the body's own object rather than one of its children
        ColliderShape shape;        // in the body's frame (world units on the static body)
        bool trigger = false;
        bool hasFixture = true;  // false: degenerate (no usable size)
        PhysicsMaterial2D material;
    };
    struct Pair {
        int a = 0, b = 0;  // collider indices, a < b
        bool announced = false;
    };
    Vector2 gravity;
    std::vector<Body> bodies;
    std::vector<Collider> colliders;
    std::vector<Pair> pairs;
};

nlohmann::json ToJson(const WorldState& state);
// False, with a reason in `error`, for anything malformed or out of range
// (indices, sizes, non-finite numbers); `out` is then untouched.
bool FromJson(const nlohmann::json& j, WorldState& out, std::string* error);

}  // namespace engine
