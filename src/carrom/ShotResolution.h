#pragma once
// The rules of one shot as a pure function: the facts of the shot in (who
// shot, the counts, the drops in their order, whether the striker dropped,
// the queen's state), every decision out (each drop's fate, the penalties in
// the order they start, the queen, the side to play next). No engine, no
// scene, no global state: BoardScript::ChangeTurn gathers the facts, calls
// ResolveShot and carries the outcome out on the table.
#include <vector>

#include "ids/GameMode.h"

namespace rules {

// A dropped piece as the rules see it: its colour, or the queen.
enum class Piece { Bottom, Top, Queen };

struct ShotFacts {
    GameMode mode = GameMode::Disc;
    int side = 0;                 // the side that shot (0 bottom, 1 top)
    int ownCount = 0;             // pieces credited to the shooter before the shot (0 in FreeStyle)
    int opponentCount = 0;        // pieces credited to the other side before the shot
    int queenWinner = -1;         // the side that won the queen, -1 while it is open
    bool coverPending = false;    // the shooter pocketed the queen last shot and must cover it
    std::vector<Piece> drops;     // everything that dropped, in dropping order
    bool strikerDropped = false;  // the striker went into a pocket: a foul
};

// What becomes of one dropped piece.
enum class Fate {
    ToTray,     // flies to its tray (the queen to the queen's spot, waiting for cover)
    TakenBack,  // a penalty of the shooter takes back its newest credited piece
    ToCentre,   // the queen goes straight back to the centre
    BothPay,    // the opponent's last piece too early: a penalty for each side
};

struct Penalty {
    int side = 0;
    float delay = 0;  // seconds after the resolution
    int drop = -1;    // the drop that started it; -1 for the shot's own foul
    bool operator==(const Penalty&) const = default;
};

// Why the shot cost a penalty, as the foul banner names it; the first that
// applies when several do.
enum class FoulReason {
    None,
    StrikerPocketed,     // the striker went into a pocket
    OwnLastPiece,        // the shooter's last piece before the queen was won
    OpponentsLastPiece,  // the other side's last piece before the queen was won: both pay
};

// What the shot did to the queen, as the table tells the players.
enum class QueenNews {
    None,
    WaitsForCover,  // she dropped: the shooter must cover her on the next shot
    Covered,        // covered in this shot (or dropped with a covering piece): won
    BackToCentre,   // the cover failed, or a foul sent her back
};

struct ShotOutcome {
    std::vector<Fate> fates;         // one per drop, in dropping order
    std::vector<Penalty> penalties;  // in the order they start
    int scored = 0;                  // drops that count for the shooter (own colour, any colour in FreeStyle)
    bool foul = false;               // the shot cost the shooter a penalty of its own at the end
    bool queenWon = false;           // covered in this shot: queenWinner is now the shooter
    int queenWinner = -1;            // after the shot
    bool coverPending = false;       // after the shot: the queen waits for the shooter's cover
    bool queenToCentre = false;  // a queen that waited (or just dropped) goes back to the centre at the end
    int nextSide = 0;
    FoulReason foulReason = FoulReason::None;  // set whenever the shot starts a penalty
    QueenNews queen = QueenNews::None;
    bool operator==(const ShotOutcome&) const = default;
};

ShotOutcome ResolveShot(const ShotFacts& facts);

}  // namespace rules
