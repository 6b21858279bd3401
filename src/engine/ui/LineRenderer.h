#pragma once
// A line through world points, drawn with a width in world units (the aim line).
#include <algorithm>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"

namespace engine {

// A two-point (or more) line in world space, drawn with a width in world units.
class LineRenderer : public Component {
public:
    std::vector<Vector3> points;
    float width = 0.03f;
    Color color = Color::White();
    // An outline drawn under the line, `outlineWidth` wider in all: a light line
    // with a dark outline reads on light and dark ground alike.
    float outlineWidth = 0;
    Color outlineColor = Color::Clear();
    void SetPositionCount(int n) { points.resize(static_cast<size_t>(std::max(0, n))); }
    int PositionCount() const { return static_cast<int>(points.size()); }
    void SetPosition(int i, Vector3 p) {
        if (i >= 0 && i < PositionCount()) points[static_cast<size_t>(i)] = p;
    }
};

}  // namespace engine
