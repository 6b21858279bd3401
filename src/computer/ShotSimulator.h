#pragma once
// What the planning levels need of the table: where the slider puts the
// striker, whether it may stand there, and what a shot does, played on a copy
// of the table as it stands (the live table never moves). The live match
// answers through the table model's copies; the planner's tests answer with
// prepared outcomes, so its choices can be checked without any physics.
#include <array>
#include <memory>
#include <vector>

#include "engine/Math.h"
#include "ids/GameMode.h"

namespace planner {

// A piece as the rules tell them apart.
enum class Kind { Bottom, Top, Queen };

struct Piece {
    int index = 0;  // the table's own number for it
    Kind kind = Kind::Bottom;
    engine::Vector2 position;
};

// Everything a player at the table can see at its turn, in the table's frame.
struct TableView {
    GameMode mode = GameMode::Disc;
    int side = 1;               // the side to play: 0 bottom, 1 top
    std::vector<Piece> pieces;  // on the table
    float pieceRadius = 0;
    float strikerRadius = 0;
    engine::Vector2 centre;  // of the playing surface
    float frameHalf = 0;     // half its side: the cushions stand at centre ± frameHalf
    std::array<engine::Vector2, 4> pockets{};
    // The rules' state before the shot.
    int ownCount = 0;  // pieces credited to the side (0 in FreeStyle)
    int opponentCount = 0;
    int queenWinner = -1;
    bool coverPending = false;
};

// One shot as a player makes it: the slider along the side's baseline, the
// direction the striker goes, and the strength (0.2..1, as a player's pull).
struct PlannedShot {
    float slider = 0.5f;
    engine::Vector2 direction;
    float strength = 0;
};

// What a shot did on the copy.
struct SimOutcome {
    std::vector<Kind> dropped;  // in dropping order
    bool strikerPocketed = false;
    std::vector<Piece> rest;  // the pieces left on the table, at rest
    int steps = 0;            // physics steps the copy ran to rest: the work it cost
};

class ShotSimulator {
public:
    virtual ~ShotSimulator() = default;
    // The shot of the side to play, on a fresh copy of the table as it stands.
    virtual SimOutcome Play(const PlannedShot& shot) = 0;
    // Where a side's slider value puts the striker, and whether it may stand there now.
    virtual engine::Vector2 StrikerSpot(int side, float slider) const = 0;
    virtual bool CanPlace(int side, float slider) const = 0;
    // The shot played on a copy that is then kept: its outcome in `outcome`,
    // and a simulator over the table it leaves at rest, for `nextSide` to
    // play its reply on. Null where no such table can be kept (the planner
    // then judges the reply by geometry).
    virtual std::unique_ptr<ShotSimulator> After(const PlannedShot& shot, int nextSide, SimOutcome& outcome) {
        (void)shot;
        (void)nextSide;
        (void)outcome;
        return nullptr;
    }
};

}  // namespace planner
