/*
 * Lets the player pick the computer's level and lights the matching button. The level is held in
 * GS alone: onLevelClick writes it there, and ShowChoice, run after a press and on enabling, reads
 * it back.
 */
#include "shell/LevelChoice.h"

#include <spdlog/spdlog.h>

#include "app_state/GS.h"

void LevelChoice::OnEnable() {
    ShowChoice();
}

void LevelChoice::onLevelClick(int level) {
    GS* gs = GS::Inst();
    if (!gs) return;
    gs->PlaySFX(SoundId::ButtonTap);
    if (level < static_cast<int>(ComputerLevel::Easy) || level > static_cast<int>(ComputerLevel::Hard)) {
        spdlog::warn("no computer level {}", level);
        return;
    }
    gs->computerLevel = static_cast<ComputerLevel>(level);
    ShowChoice();
}

void LevelChoice::ShowChoice() {
    const GS* gs = GS::Inst();
    // Compared with the button's index below, so the levels have to count from 0.
    const int chosen = static_cast<int>(gs ? gs->computerLevel : kDefaultComputerLevel);
    for (int i = 0; i < kLevels; ++i)
        if (engine::Image* b = buttons[static_cast<size_t>(i)]) {
            b->sprite = i == chosen ? chosenSprite : otherSprite;
            b->color = i == chosen ? engine::Color::White() : otherColor;
        }
}
