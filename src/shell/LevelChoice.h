#pragma once
// The computer's level in the mode pop-up: three small buttons beside the
// computer button, the chosen one lit. A press writes the level into GS, which
// the match reads and which stores it with the other preferences. It is a
// group of its own, so the pop-up's other choices can change around it.
#include <array>

#include "engine/Component.h"
#include "engine/ui/Image.h"
#include "engine/ui/Sprite.h"
#include "ids/ComputerLevel.h"

class LevelChoice : public engine::Component {
public:
    static constexpr int kLevels = 3;

    // --- Scene data ---------------------------------------------------------
    std::array<engine::Image*, kLevels> buttons{};      // by level: easy, normal, hard
    engine::SpritePtr chosenSprite;                     // the lit button
    engine::SpritePtr otherSprite;                      // the others
    engine::Color otherColor = engine::Color::White();  // the others' tint: quieter than the lit one

    // Bound to the buttons with the level's number; any other number is ignored.
    void onLevelClick(int level);
    // Lights the button of GS's level.
    void ShowChoice();

    void OnEnable() override;
};
