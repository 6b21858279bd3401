#pragma once
// A picture in a Graphic's rectangle: a sprite tinted by the colour, optionally
// filled only in part (health bars, timers).
#include "platform/ui/Graphic.h"
#include "platform/ui/Sprite.h"

namespace engine {

enum class FillMethod { None, Horizontal, Radial360 };

class Image : public Graphic {
public:
    SpritePtr sprite;
    FillMethod fillMethod = FillMethod::None;
    float fillAmount = 1.0f;    // 0..1
    bool fillClockwise = true;  // Radial360, starting at the top
    bool preserveAspect = false;
};

}  // namespace engine
