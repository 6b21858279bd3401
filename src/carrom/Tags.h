#pragma once
// The table's tags: how bodies of each kind are told apart (a pocket sees a
// piece by its tag, the computer's rays see pockets and guards by theirs).
// Every tag the game writes or compares is named here once.
#include <string>

namespace tags {

inline constexpr const char* kBottomTokan = "BottomTokan";  // the light pieces, player 1's colour
inline constexpr const char* kTopTokan = "TopTokan";        // the dark pieces
inline constexpr const char* kKingTokan = "KingTokan";      // the queen
inline constexpr const char* kStriker = "Striker";
inline constexpr const char* kPokets = "Pokets";        // the drop triggers in the corners
inline constexpr const char* kSubPokets = "SubPokets";  // wider rings the computer aims into second
inline constexpr const char* kBoarder = "boarder";      // the cushions
// A light piece's guard ring: the top computer's rays may not pass it (but in FreeStyle).
inline constexpr const char* kBottomTokanChild = "BottomTokanChild";
// A dark piece's guard ring, for a computer on the bottom side (built only
// when the computer plays it).
inline constexpr const char* kTopTokanChild = "TopTokanChild";

// A coloured piece or the queen.
inline bool IsPiece(const std::string& tag) {
    return tag == kBottomTokan || tag == kTopTokan || tag == kKingTokan;
}

}  // namespace tags
