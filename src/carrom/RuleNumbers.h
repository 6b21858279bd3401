#pragma once
// The numbers the rules and the table's geometry share, each named once.
#include "ids/GameMode.h"

namespace rules {

// Pieces of each colour; a side that has all of its colour in a tray has won
// (Disc and Carrom).
inline constexpr int kPiecesPerSide = 9;
// FreeStyle's points: a light piece, a dark one, the queen won.
inline constexpr int kLightPoints = 20;
inline constexpr int kDarkPoints = 10;
inline constexpr int kQueenPoints = 50;
// World units of pull back from the striker that give full strength. The board
// and the autoplay player both measure a pull against it.
inline constexpr float kFullPull = 1.8f;
// Local x of the striker along its baseline anchor: 0 at one end, this at the other.
inline constexpr float kBaselineSpan = 253;

}  // namespace rules
