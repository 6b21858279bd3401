#pragma once
// What the dashboard does before it opens a match: names, two different
// avatars, the opponent. The command line's --scene Playing uses it too.
#include "app_state/GS.h"

// The names shown at the two seats.
inline constexpr const char* kPlayer1Name = "YOU";
inline constexpr const char* kComputerName = "COMPUTER";
inline constexpr const char* kOpponentName = "OPPONENT";
// In a match to watch the computer sits at both: each seat its own name.
inline constexpr const char* kWatchBottomName = "COMPUTER 1";
inline constexpr const char* kWatchTopName = "COMPUTER 2";

// Draws the two table avatars; the last avatar of the list is never drawn, and
// the two seats never get the same one (the list holds at least three).
void SelectTableAvatars(GS& gs);
// The seats' names: the player and the computer or a second player, or in a
// match to watch (gs.isDemo) the computer at both.
void NameSeats(GS& gs, bool vsComputer);
void PrepareMatch(GS& gs, GameMode mode, bool vsComputer);
