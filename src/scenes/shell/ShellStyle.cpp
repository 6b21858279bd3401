/*
 * Gives the shell's screens their common look: the pop-up frame, the ink texts, the typing field
 * and the turning spinner. The Make functions build on SceneKit's helpers, set what a bare image
 * or text lacks, and return the part the caller goes on to fill or wire up.
 */
#include "scenes/shell/ShellStyle.h"

#include "engine/Time.h"
#include "scenes/SceneKit.h"

namespace scenes {

namespace {
constexpr float kDimAlpha = 0.6f;
// The ribbon sits at the panel's top: 442 of 1050 canvas units above the centre.
constexpr float kRibbonHeightRatio = 442.0f / 1050.0f;
}  // namespace

// At -240 degrees a second a turn takes 1.5 seconds. The angle is set outright from m_angle, so a
// rotation given to the object elsewhere is overwritten.
void Spin::Update() {
    m_angle += degreesPerSecond * engine::GameTime().unscaledDeltaTime;
    GetObject().SetLocalAngle(m_angle);
}

engine::Object* MakePopupFrame(engine::Object* parent, const std::string& name, const std::string& title,
                               engine::Vector2 panelSize, engine::Object** panelOut) {
    engine::Object* root = MakeObject(parent, name);
    engine::Image* dim =
        MakeRect(root, "Dim", engine::Color::Hex(0x000000, kDimAlpha), {kCanvasWidth, kCanvasHeight});
    dim->raycastTarget = true;  // what lies under a pop-up takes no touches
    engine::Image* panel = MakeImage(root, "Panel", "ui/popup_panel.svg", panelSize);
    // The panel is the dim's sibling, so moving it leaves the dim in place. panelOut is written
    // without a check and must not be null.
    panel->raycastTarget = true;
    *panelOut = &panel->GetObject();
    // A panel 1000 high gets its title about 421 above its centre.
    engine::Text* heading = MakeText(*panelOut, "Title", title, 54, {panelSize.x * 0.65f, 90},
                                     {0, panelSize.y * kRibbonHeightRatio});
    heading->bold = true;
    heading->bestFit = true;
    return root;
}

engine::Text* MakeInk(engine::Object* parent, const std::string& name, const std::string& text, float size,
                      engine::Vector2 box, engine::Vector2 pos, uint32_t ink) {
    engine::Text* t = MakeText(parent, name, text, size, box, pos, engine::Color::Hex(ink));
    t->bestFit = true;
    return t;
}

// A dark strip the player types on; the field is on the strip, its text a child.
engine::TextField* MakeField(engine::Object* parent, const std::string& name, engine::Vector2 pos,
                             engine::Vector2 size, float textSize, const std::string& placeholder) {
    engine::Image* strip = MakeRect(parent, name, engine::Color::Hex(kFieldBack, 0.9f), size, pos);
    strip->raycastTarget = true;
    // The text is 40 narrower than the strip, 20 at each end: 260 for a field of 300.
    engine::Text* text = MakeText(&strip->GetObject(), "Text", "", textSize, {size.x - 40, size.y}, {0, 0},
                                  engine::Color::Hex(kFieldInk));
    text->bestFit = true;
    auto* field = strip->GetObject().AddComponent<engine::TextField>();
    field->display = text;
    field->placeholder = placeholder;
    field->textColor = engine::Color::Hex(kFieldInk);
    field->placeholderColor = engine::Color::Hex(kFieldInk, 0.45f);
    return field;
}

}  // namespace scenes
