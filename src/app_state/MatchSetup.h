#pragma once
// What the dashboard does before it opens a match: names, two different
// avatars, the opponent. The command line's --scene Playing uses it too.
#include <cstddef>
#include <string>

#include "app_state/GS.h"

// The names shown at the two seats.
inline constexpr const char* kPlayer1Name = "YOU";
inline constexpr const char* kComputerName = "COMPUTER";
inline constexpr const char* kOpponentName = "OPPONENT";  // a friend on another computer
// Two people on one device: the bottom seat is player 1, unless they gave names.
inline constexpr const char* kLocalPlayerNames[2] = {"PLAYER 1", "PLAYER 2"};
// Where the names they gave are kept, and how long one may be (characters).
inline constexpr const char* kLocalNameKeys[2] = {"localName1", "localName2"};
inline constexpr size_t kMaxSeatNameLength = 12;
// In a match to watch the computer sits at both: each seat its own name.
inline constexpr const char* kWatchBottomName = "COMPUTER 1";
inline constexpr const char* kWatchTopName = "COMPUTER 2";

// Draws the two table avatars; the last avatar of the list is never drawn, and
// the two seats never get the same one (the list holds at least three).
void SelectTableAvatars(GS& gs);
// The seats' names: the player and the computer, two players on this device
// (the names they gave, else PLAYER 1 and PLAYER 2), or in a match to watch
// (gs.isDemo) the computer at both.
void NameSeats(GS& gs, bool vsComputer);
// A match against a friend on another computer: this player and the opponent.
void NameOnlineSeats(GS& gs);
// A name as typed or as stored, trimmed; empty when it is no name a seat can
// show (nothing, too long, a control character, broken UTF-8), and then
// `why` (when given) says which.
std::string CleanSeatName(const std::string& name, std::string* why = nullptr);
// The name a local seat (0 bottom, 1 top) shows: the stored one, or the
// default; a stored name that cannot be shown is logged and left unused.
std::string LocalSeatName(int seat);
// Keeps the names typed in the mode pop-up (an empty one: the default again).
void StoreLocalSeatNames(const std::string& first, const std::string& second);
void PrepareMatch(GS& gs, GameMode mode, bool vsComputer);
