#pragma once
// The session's choices: what the screens hand each other about the match to
// play and the player's switches. Plain values (skins as indices into the
// SkinCatalogue), no pictures of the catalogue's own and no engine, so a
// session can be copied, compared and stored; GS holds the live one.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/ui/Sprite.h"
#include "ids/ComputerLevel.h"
#include "ids/GameMode.h"

struct Session {
    GameMode Mode = GameMode::Disc;
    bool isComputer = false;
    // The computer's level at the top seat: the player's choice, stored.
    ComputerLevel computerLevel = kDefaultComputerLevel;
    // The level of a computer at the bottom seat (a match to watch, the harness); not stored.
    ComputerLevel bottomComputerLevel = kDefaultComputerLevel;
    // A match to watch: the computer plays both sides (not stored).
    bool isDemo = false;
    // The computer plays the bottom side against a player at the top (the harness's seats; not stored).
    bool bottomIsComputer = false;
    std::string player1Name;
    std::string player2Name;
    // The two seats' avatars, drawn from the catalogue's Avatars for this match.
    std::vector<engine::SpritePtr> TableAvatar{nullptr, nullptr};
    // The chosen skins, stored: indices into SkinCatalogue's lists.
    int32_t StrikerIndex = 0;
    int32_t TokanIndex = 0;
    int32_t BoardIndex = 0;
    // The stored switches.
    bool isSound = false;
    bool isVibrate = false;
    bool isAimGuide = true;     // the aim guide while pulling
    bool isAdsVisible = false;  // the stored "ADS" switch; nothing reads it yet
};
