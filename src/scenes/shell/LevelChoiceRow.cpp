/*
 * Builds a row with one button per level under a LevelChoice component, which receives the two
 * sprites, the dimmed colour and the button images. A tap hands the button's index to
 * onLevelClick. That index is also the place in kLabels and in the component's `buttons`, so all
 * of them must keep the same order.
 */
#include "scenes/shell/LevelChoiceRow.h"

#include "engine/ui/Button.h"
#include "scenes/SceneKit.h"
#include "scenes/shell/ShellStyle.h"
#include "shell/LevelChoice.h"

namespace scenes {

namespace {
constexpr engine::Vector2 kButtonSize{190, 84};
constexpr float kSpacing = 205;            // centre to centre
constexpr float kLabelSize = 36;           // 12 px on the smallest screen (360 wide)
constexpr uint32_t kOtherTint = 0xd8d8d8;  // the levels not chosen: greyed a little, still readable
constexpr float kOtherAlpha = 0.85f;
constexpr const char* kLabels[LevelChoice::kLevels] = {"EASY", "NORMAL", "HARD"};
}  // namespace

LevelChoice* BuildLevelChoice(engine::Object* panel, engine::Vector2 pos) {
    engine::Object* row = MakeObject(panel, "LevelChoice", pos);
    auto* choice = row->AddComponent<LevelChoice>();
    choice->chosenSprite = engine::LoadSprite("ui/button_green.svg");
    choice->otherSprite = engine::LoadSprite("ui/button_blue.svg");
    choice->otherColor = engine::Color::Hex(kOtherTint, kOtherAlpha);
    engine::Ref<LevelChoice> self(choice);
    for (int i = 0; i < LevelChoice::kLevels; ++i) {
        // Level 0 lands at -205, 1 at 0 and 2 at 205, which leaves 15 units between buttons 190
        // wide. The 1 subtracted is the middle index of three, so another number of levels would
        // sit off centre.
        const float x = (static_cast<float>(i) - 1) * kSpacing;
        engine::Image* b =
            MakeImage(row, std::string("Level") + kLabels[i], "ui/button_blue.svg", kButtonSize, {x, 0});
        b->raycastTarget = true;
        engine::Button::Bind(
            &b->GetObject(),
            [self](int level) {
                if (self) self->onLevelClick(level);
            },
            i);
        MakeText(&b->GetObject(), "Label", kLabels[i], kLabelSize, {170, 60}, {0, 4})->bold = true;
        choice->buttons[static_cast<size_t>(i)] = b;
    }
    return choice;
}

}  // namespace scenes
