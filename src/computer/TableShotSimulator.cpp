/*
 * Answers the planner's questions from a table it only reads: each shot runs on a new copy, and
 * what the copy then holds is turned into the planner's types. Play drops the copy once its
 * outcome is read, while After hands it to a new simulator, on which replies can be played in
 * turn. Placement is checked against piece positions gathered at construction, so a simulator must
 * be built again once its table has moved.
 */
#include "computer/TableShotSimulator.h"

#include <spdlog/spdlog.h>

TableShotSimulator::TableShotSimulator(const carrom::Table& table, int side, float strikerRadius,
                                       float pieceRadius)
    : m_table(table), m_side(side), m_reach(strikerRadius + pieceRadius) {
    for (const carrom::PieceState& p : table.Pieces())
        if (p.onTable) m_onTable.push_back(p.position);
}

// m_owned is declared before m_table, so it is already filled when the reference binds to
// *m_owned; swapping the two members would dereference an unset pointer.
TableShotSimulator::TableShotSimulator(std::unique_ptr<carrom::Table> played, int side, float reach)
    : m_owned(std::move(played)), m_table(*m_owned), m_side(side), m_reach(reach) {
    for (const carrom::PieceState& p : m_table.Pieces())
        if (p.onTable) m_onTable.push_back(p.position);
}

planner::Kind TableShotSimulator::KindOf(carrom::PieceKind kind) {
    switch (kind) {
        case carrom::PieceKind::Bottom:
            return planner::Kind::Bottom;
        case carrom::PieceKind::Top:
            return planner::Kind::Top;
        case carrom::PieceKind::King:
            return planner::Kind::Queen;
    }
    return planner::Kind::Bottom;
}

std::unique_ptr<carrom::Table> TableShotSimulator::Shot(const planner::PlannedShot& shot,
                                                        carrom::ShotOutcome& o) const {
    std::unique_ptr<carrom::Table> copy = m_table.Copy();
    if (!copy) {
        spdlog::warn("the table could not be copied: the planner sees a shot that does nothing");
        // `o` stays as the caller made it, so callers must test for null; both answer with an
        // empty outcome, whose 0 steps count as no run.
        return nullptr;
    }
    carrom::ShotIntent intent;
    intent.slider = shot.slider;
    intent.direction = shot.direction;
    intent.strength = shot.strength;
    o = copy->Play(m_side, intent);
    return copy;
}

planner::SimOutcome TableShotSimulator::Outcome(const carrom::Table& copy,
                                                const carrom::ShotOutcome& o) const {
    planner::SimOutcome out;
    for (int piece : o.dropped) out.dropped.push_back(KindOf(copy.Piece(piece).kind));
    out.strikerPocketed = o.StrikerPocketed();
    out.steps = o.steps;
    for (int i = 0; i < copy.PieceCount(); ++i) {
        const carrom::PieceState p = copy.Piece(i);
        // The index stays the table's own number, so it may differ from the place in `rest`: with
        // piece 1 gone, piece 2 stands second.
        if (p.onTable) out.rest.push_back({i, KindOf(p.kind), p.position});
    }
    return out;
}

planner::SimOutcome TableShotSimulator::Play(const planner::PlannedShot& shot) {
    carrom::ShotOutcome o;
    const std::unique_ptr<carrom::Table> copy = Shot(shot, o);
    return copy ? Outcome(*copy, o) : planner::SimOutcome{};
}

std::unique_ptr<planner::ShotSimulator> TableShotSimulator::After(const planner::PlannedShot& shot,
                                                                  int nextSide,
                                                                  planner::SimOutcome& outcome) {
    carrom::ShotOutcome o;
    std::unique_ptr<carrom::Table> copy = Shot(shot, o);
    if (!copy) {
        outcome = {};
        return nullptr;
    }
    outcome = Outcome(*copy, o);
    // The outcome has been read by now, since the move empties `copy`. The constructor is private,
    // out of make_unique's reach, hence the plain new.
    return std::unique_ptr<planner::ShotSimulator>(
        new TableShotSimulator(std::move(copy), nextSide, m_reach));
}

engine::Vector2 TableShotSimulator::StrikerSpot(int side, float slider) const {
    return m_table.StrikerSpot(side, slider);
}

bool TableShotSimulator::CanPlace(int side, float slider) const {
    const engine::Vector2 spot = m_table.StrikerSpot(side, slider);
    for (engine::Vector2 p : m_onTable)
        if ((p - spot).SqrLength() < m_reach * m_reach) return false;
    return true;
}
