/*
 * Applies one match's operations to a MatchState plus a few things the state does not carry: the
 * table's piece kinds, the current shot's drops, the tallied tray counts, the held queen and the
 * clocks. Begin supplies the piece kinds that everything else looks up by index. During a shot,
 * Credit fills the credit lists and the drops; Tally later copies list sizes into the tray counts.
 * ResolveShot packs these into facts, hands them to the rules and writes the outcome back,
 * including whose turn is next.
 */
#include "carrom/Match.h"

#include <algorithm>

#include "carrom/RuleNumbers.h"

namespace carrom {

namespace {
// A win in FreeStyle is the default target's, whatever the setting's text says.
constexpr int kFreeStyleWinPoints = kFreeStyleTargetDefault;
}  // namespace

void Match::Begin(GameMode mode, std::vector<rules::Piece> pieces) {
    m_state = MatchState{};
    m_state.mode = mode;
    m_pieces = std::move(pieces);
    m_drops.clear();
    m_trayCount[0] = m_trayCount[1] = 0;
    m_queenHeld = -1;
    m_clock[0] = m_clock[1] = 0;
    m_lastOutcome = rules::ShotOutcome{};
}

int Match::QueenIndex() const {
    for (int i = 0; i < PieceCount(); ++i)
        if (PieceAt(i) == rules::Piece::Queen) return i;
    return -1;
}

bool Match::Restore(const MatchState& s, std::string* error) {
    auto fail = [error](const char* why) {
        if (error) *error = why;
        return false;
    };
    const bool freeStyle = s.mode == GameMode::FreeStyle;
    // One list serves both sides, so a piece named by side 0 and again by side 1 is caught as well
    // as a repeat within one side.
    std::vector<bool> seen(m_pieces.size(), false);
    for (int side : {0, 1})
        for (int piece : s.credits[side]) {
            if (!OnTable(piece)) return fail("a credit names a piece the table does not have");
            if (seen[static_cast<size_t>(piece)]) return fail("a piece is credited twice");
            seen[static_cast<size_t>(piece)] = true;
            const rules::Piece kind = PieceAt(piece);
            if (kind == rules::Piece::Queen) return fail("the queen is never credited");
            // Outside FreeStyle, Top pieces belong to side 1 and the rest to side 0; in FreeStyle
            // either side may hold either colour.
            if (!freeStyle && (kind == rules::Piece::Top) != (side == 1))
                return fail("a piece is credited to the side of the other colour");
        }
    if (s.First_Turn != 0 && s.First_Turn != 1) return fail("the turn is side 0 or 1");
    if (s.King_Winner_Index < -1 || s.King_Winner_Index > 1) return fail("the queen's winner is -1, 0 or 1");
    if (s.isCoverMove && (s.King_Winner_Index != -1 || QueenIndex() < 0))
        return fail("a cover is pending only for a queen on the table and not yet won");
    // Every check has passed by now and nothing was written before, which is what keeps a refused
    // state from leaving a half-changed match.
    m_state = s;
    m_drops.clear();
    // The state records only that a cover is pending, not which piece waits, so the index is found
    // again from the table's pieces.
    m_queenHeld = s.isCoverMove ? QueenIndex() : -1;
    Tally();
    return true;
}

bool Match::IsCredited(int piece) const {
    for (const auto& list : m_state.credits)
        if (std::find(list.begin(), list.end(), piece) != list.end()) return true;
    return false;
}

// Computed afresh from the credits, so a paid penalty lowers it at once, without Tally. Three
// light pieces, two dark ones and the queen make 60 + 20 + 50 = 130.
int Match::Points(int side) const {
    int points = 0;
    for (int piece : Credits(side)) {
        if (PieceAt(piece) == rules::Piece::Top) points += rules::kDarkPoints;
        if (PieceAt(piece) == rules::Piece::Bottom) points += rules::kLightPoints;
    }
    return points + (m_state.King_Winner_Index == side ? rules::kQueenPoints : 0);
}

bool Match::IsOver() const {
    if (Mode() == GameMode::FreeStyle)
        return Points(0) >= kFreeStyleWinPoints || Points(1) >= kFreeStyleWinPoints;
    return Credits(0).size() == rules::kPiecesPerSide || Credits(1).size() == rules::kPiecesPerSide;
}

// Outside FreeStyle this reads the tallied counts while IsOver reads the credit lists, so between
// the last credit and the next Tally the match can be over with no winner yet.
int Match::Winner() const {
    const bool freeStyle = Mode() == GameMode::FreeStyle;
    const int target = freeStyle ? kFreeStyleWinPoints : rules::kPiecesPerSide;
    for (int side : {0, 1})
        if ((freeStyle ? Points(side) : TrayCount(side)) >= target) return side;
    return -1;
}

void Match::BeginTurn() {
    m_drops.clear();
}

bool Match::Credit(int piece) {
    if (!OnTable(piece) || IsCredited(piece)) return false;
    const rules::Piece kind = PieceAt(piece);
    // The queen skips the credit lists and appears only among the drops; her points come from
    // King_Winner_Index.
    if (kind != rules::Piece::Queen) {
        const bool toTop = Mode() == GameMode::FreeStyle ? Turn() == 1 : kind != rules::Piece::Bottom;
        m_state.credits[toTop ? 1 : 0].push_back(piece);
    }
    m_drops.push_back(piece);
    return true;
}

void Match::Tally() {
    if (Mode() == GameMode::FreeStyle) return;
    for (int side : {0, 1}) m_trayCount[side] = static_cast<int>(Credits(side).size());
}

int Match::PayPenalty(int side) {
    auto& list = m_state.credits[Side(side)];
    if (list.empty()) return -1;
    const int piece = list.back();
    list.pop_back();
    return piece;
}

Match::Resolution Match::ResolveShot(bool strikerDropped) {
    Resolution r;
    // The shooter's side is kept before First_Turn is overwritten below, so scores and fouls go to
    // the side that shot.
    const int s = Turn();
    rules::ShotFacts& facts = r.facts;
    facts.mode = Mode();
    facts.side = s;
    // These counts date from the last Tally; pieces credited since then reach the rules through
    // the drops instead.
    facts.ownCount = TrayCount(s);
    facts.opponentCount = TrayCount(1 - s);
    facts.queenWinner = m_state.King_Winner_Index;
    facts.coverPending = m_state.isCoverMove;
    facts.strikerDropped = strikerDropped;
    r.drops = m_drops;
    for (int piece : r.drops) facts.drops.push_back(PieceAt(piece));
    r.outcome = rules::ResolveShot(facts);
    const rules::ShotOutcome& out = r.outcome;

    m_state.pocketedBySide[s] += out.scored;
    // The queen dropped in a fair shot waits for her cover; one that waited
    // and was not covered, or that dropped with the striker, goes back.
    for (int piece : r.drops)
        if (PieceAt(piece) == rules::Piece::Queen && !strikerDropped) m_queenHeld = piece;
    m_state.isCoverMove = out.coverPending;
    // Clearing the held queen here, before the return to the centre is considered, keeps a queen
    // just won from being sent back.
    if (out.queenWon) {
        m_state.King_Winner_Index = out.queenWinner;
        m_queenHeld = -1;
    }
    if (m_queenHeld >= 0 && out.queenToCentre) {
        r.queenBack = m_queenHeld;
        m_queenHeld = -1;
    }
    ++m_state.shotsResolved;
    if (out.foul) ++m_state.foulsBySide[s];
    // FreeStyle credits follow the turn, so the shot's pieces must be credited before this line
    // moves it.
    m_state.First_Turn = out.nextSide;
    m_lastOutcome = out;
    return r;
}

int Match::PassTurn() {
    int back = -1;
    if (m_state.isCoverMove) {
        m_state.isCoverMove = false;
        back = m_queenHeld;
        m_queenHeld = -1;
    }
    m_state.First_Turn = 1 - m_state.First_Turn;
    return back;
}

void Match::StartClock() {
    m_clock[Side(Turn())] = 1;
    m_clock[Side(1 - Turn())] = 0;
}

// Expiry is reported at zero or below: with steps of 0.25 the clock reads 0.75, 0.5, 0.25, then 0,
// and the fourth tick returns true.
bool Match::TickClock(float step) {
    float& clock = m_clock[Side(Turn())];
    clock -= step;
    return clock <= 0;
}

void Match::StopClock() {
    m_clock[0] = m_clock[1] = 0;
}

}  // namespace carrom
