#pragma once
// Shrinks a UI element as it moves sideways away from the world's centre line
// (x = 0): full size on the line, `downScale` at `widthLimit` world units and
// beyond. The store's rows of skins carry it, so the cell in the middle of a
// row stands out and the ones scrolling away recede.
#include "engine/Component.h"

namespace engine {
class Object;
}

class fishEyeView : public engine::Component {
public:
    engine::Object* myWidget = nullptr;  // the element scaled: its own object, taken at creation
    float downScale = 0.6f;              // scale reached at the limit distance
    float widthLimit = 70;               // world units sideways at which `downScale` is reached
    float dist = 0;                      // the last clamped distance

    void Awake() override;
    void FixedUpdate() override;

private:
    void Apply();
};
