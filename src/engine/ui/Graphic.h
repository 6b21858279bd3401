#pragma once
// The base of every UI element. The canvas is 1080x1920 reference units under a
// root scaled by 1/192, so canvas units and world units live in one hierarchy and
// everything draws in hierarchy order (sibling order is draw order, later on top).
//
// A Graphic is a rectangle of `size` around its object's position (pivot
// 0.5, 0.5 = centred), turned and scaled with the object's world transform.
#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"

namespace engine {

class Graphic : public Component {
public:
    Vector2 size{100, 100};
    Vector2 pivot{0.5f, 0.5f};
    Color color = Color::White();
    bool raycastTarget = true;  // takes part in pointer hit tests

    Graphic* AsGraphic() override { return this; }

    // The four world corners: bottom-left, bottom-right, top-right, top-left.
    void WorldCorners(Vector2 out[4]) const;
    bool ContainsWorldPoint(Vector2 p) const;
};

}  // namespace engine
