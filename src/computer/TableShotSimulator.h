#pragma once
// The planner's copies for a match: each shot is played on a fresh copy of
// the live table (carrom::Table::Copy), which runs the table's own physics and
// rules of motion in a private engine; the live table never moves. The
// striker's spots are the table's own; a spot is refused, as the board's
// placement check refuses it, when the striker there would overlap a piece.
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

    static planner::Kind KindOf(carrom::PieceKind kind);

private:
    const carrom::Table& m_table;
    int m_side;
    float m_reach;                           // the centres' distance at which they touch
    std::vector<engine::Vector2> m_onTable;  // where the pieces stand now
};
