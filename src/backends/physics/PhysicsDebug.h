#pragma once
// What the physics overlay draws (Physics2D::DebugShapes), all in world units.
// Colliders come as closed outlines in their current world place; circles
// also carry centre and radius so a renderer may draw a true circle. Rays are
// open two-point lines from the origin to where the query stopped looking,
// with every hit point, nearest first.
#include <vector>

#include "engine/Math.h"

namespace engine {

struct DebugShape {
    enum class Kind { Solid, Trigger, Ray };
    Kind kind = Kind::Solid;
    std::vector<Vector2> points;  // Solid/Trigger: closed outline; Ray: origin, end
    std::vector<Vector2> hits;    // Ray only
    Vector2 center;               // circles: centre; boxes: centroid; rays: origin
    float radius = 0;             // circles only
    bool onBody = false;          // Solid/Trigger: belongs to a Rigidbody2D rather than the static world
};

}  // namespace engine
