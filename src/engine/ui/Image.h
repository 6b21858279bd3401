#pragma once
// A picture in a Graphic's rectangle: a sprite tinted by the colour, optionally
// filled only in part (health bars, timers).
#include "engine/ui/Graphic.h"
#include "engine/ui/Sprite.h"

namespace engine {

enum class FillMethod { None, Horizontal, Radial360 };

class Image : public Graphic {
public:
    SpritePtr sprite;
    FillMethod fillMethod = FillMethod::None;
    float fillAmount = 1.0f;    // 0..1
    bool fillClockwise = true;  // Radial360, starting at the top
    bool preserveAspect = false;
    // Pixels of its picture per pixel shown (at most 1): a picture of smooth
    // gradients (the backdrop behind every screen) made at half the size and
    // stretched looks the same, and takes a quarter of the memory.
    float pictureDensity = 1.0f;
};

}  // namespace engine
