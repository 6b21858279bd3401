#pragma once
// What the app's screens share so they look like one game: the pop-up panel
// of the match (dim, wooden panel, ribbon title), the colours of the texts on
// cream and on wood.
#include <string>

#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextField.h"

namespace scenes {

inline constexpr uint32_t kInkOnCream = 0x4a2a10;   // titles on the cream panels
inline constexpr uint32_t kSoftOnCream = 0x6b4a2a;  // secondary lines on cream
inline constexpr uint32_t kGold = 0xffd66b;
inline constexpr uint32_t kFieldBack = 0x3a2412;  // the strip a player types on
inline constexpr uint32_t kFieldInk = 0xfff3dc;

// Turns its object steadily (the busy spinners), on the unscaled clock.
class Spin : public engine::Component {
public:
    float degreesPerSecond = -240;  // clockwise
    void Update() override;

private:
    float m_angle = 0;
};

// A full-screen dim that swallows touches, and the wooden panel with its ribbon
// title. Returns the root; *panelOut is the panel (the part that slides or grows).
engine::Object* MakePopupFrame(engine::Object* parent, const std::string& name, const std::string& title,
                               engine::Vector2 panelSize, engine::Object** panelOut);
// A text with the cream panels' ink.
engine::Text* MakeInk(engine::Object* parent, const std::string& name, const std::string& text, float size,
                      engine::Vector2 box, engine::Vector2 pos, uint32_t ink = kInkOnCream);

// A dark strip the player types on; the field is on the strip, its text a child.
engine::TextField* MakeField(engine::Object* parent, const std::string& name, engine::Vector2 pos,
                             engine::Vector2 size, float textSize, const std::string& placeholder);

}  // namespace scenes
