#pragma once
// The planner's copies for a match: each shot is played on a fresh copy of
// the live table (carrom::Table::Copy), which runs the table's own physics and
// rules of motion in a private engine; the live table never moves. The
// striker's spots are the table's own; a spot is refused, as the board's
// placement check refuses it, when the striker there would overlap a piece.
// A shot can also be played on a copy that is kept (After), so that the
// other side's reply is played on the table the shot leaves.
#include <memory>
#include <vector>

#include "carrom/Table.h"
#include "computer/ShotSimulator.h"

class TableShotSimulator : public planner::ShotSimulator {
public:
    // `side` is the side to play; the table must outlive the simulator. The
    // radii are the striker's and a piece's colliders'.
    TableShotSimulator(const carrom::Table& table, int side, float strikerRadius, float pieceRadius);

    planner::SimOutcome Play(const planner::PlannedShot& shot) override;
    engine::Vector2 StrikerSpot(int side, float slider) const override;
    bool CanPlace(int side, float slider) const override;
    std::unique_ptr<planner::ShotSimulator> After(const planner::PlannedShot& shot, int nextSide,
                                                  planner::SimOutcome& outcome) override;

    static planner::Kind KindOf(carrom::PieceKind kind);

private:
    // Over a copy that has played a shot, which it keeps.
    TableShotSimulator(std::unique_ptr<carrom::Table> played, int side, float reach);
    planner::SimOutcome Outcome(const carrom::Table& copy, const carrom::ShotOutcome& o) const;
    std::unique_ptr<carrom::Table> Shot(const planner::PlannedShot& shot, carrom::ShotOutcome& o) const;

    std::unique_ptr<carrom::Table> m_owned;  // the table played on, when it is a kept copy
    const carrom::Table& m_table;
    int m_side;
    float m_reach;                           // the centres' distance at which they touch
    std::vector<engine::Vector2> m_onTable;  // where the pieces stand now
};
