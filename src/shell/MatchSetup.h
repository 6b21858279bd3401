#pragma once
// What the dashboard does before it opens a match: names, two different
// avatars, the opponent. The command line's --scene Playing uses it too.
#include "shell/GS.h"

// The names shown at the two seats.
inline constexpr const char* kPlayer1Name = "YOU";
inline constexpr const char* kComputerName = "COMPUTER";
inline constexpr const char* kOpponentName = "OPPONENT";

// Draws the two table avatars; the last avatar of the list is never drawn, and
// the two seats never get the same one (the list holds at least three).
void SelectTableAvatars(GS& gs);
void PrepareMatch(GS& gs, GameMode mode, bool vsComputer);
