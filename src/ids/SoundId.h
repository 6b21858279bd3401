#pragma once
// Names for the game's sound clips. Each enum indexes one clip list of GS
// (_Clips, _BoaderHitClips, _TokanClips); the numbering is the order of those
// lists, so a new sound is added at the end, before Count.
#include <cstddef>
#include <cstdint>

enum class SoundId : int32_t {
    ButtonTap = 0,         // a short soft wooden click: every button
    StrikerShot = 1,       // the flick that launches the striker
    UnusedClick = 2,       // quiet; keeps the numbering
    StrikerPocketed = 3,   // the striker drops into a pocket (a foul)
    StrikerHitsPiece = 4,  // the striker's contact with a piece
    MatchWon = 5,          // fanfare of the winner pop-up
    PopUpOpens = 6,
    PopUpCloses = 7,
    PieceReturns = 8,  // a penalty piece slides back to the centre
    QueenWon = 9,
    Foul = 10,
    Count = 11
};

// The borders' own list: who hit the cushion.
enum class BorderSoundId : int32_t { StrikerHitsBorder = 0, PieceHitsBorder = 1, Count = 2 };

// A piece's own list.
enum class TokanSoundId : int32_t { PieceHitsPiece = 0, PiecePocketed = 1, Count = 2 };

// The list index of a sound id.
template <typename Id>
constexpr size_t SoundIndex(Id id) {
    return static_cast<size_t>(id);
}
