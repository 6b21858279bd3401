// The rules of one shot, as literal facts in and outcomes out: no table, no
// engine. The staged-table cases in ResolutionTest show the same rules carried
// out on the real board.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "carrom/ShotResolution.h"

using rules::Fate;
using rules::Penalty;
using rules::Piece;
using rules::ShotFacts;
using rules::ShotOutcome;

namespace {

// A piece is named by the side it belongs to, not by who shoots. W is an own piece when side 0
// plays and an opponent's piece when side 1 does, so the same drop gives different outcomes as the
// side changes.
constexpr Piece W = Piece::Bottom;  // side 0's colour
constexpr Piece B = Piece::Top;     // side 1's colour
constexpr Piece Q = Piece::Queen;

// Rows are filled by position, so the order of the members is part of the tables below: moving one
// would shift values into the wrong field, often without a compile error. The defaults describe a
// shot with no foul and no queen business, and a row that sets a late field must spell out those
// before it.
struct Row {
    const char* what;
    ShotFacts facts;
    // One fate for each drop, at the same index as in the facts.
    std::vector<Fate> fates;
    // Each entry gives the paying side, the delay in seconds and the index of the drop to take
    // back; an index of -1 means the side's newest credited piece instead.
    std::vector<Penalty> penalties;
    int nextSide;
    // The side holding the queen after the shot, or -1 while nobody has won her.
    int queenWinner = -1;
    bool coverPending = false;
    bool queenToCentre = false;
    bool foul = false;
    // Counts the drops that score for the shooter, even those a foul takes back: W, B, W with the
    // striker still gives 2. The queen doesn't count.
    int scored = 0;
};

// The two counts are those before the shot, so an ownCount of 8 makes a single own drop the ninth
// and last piece. The defaults give an ordinary shot with empty trays and an open queen.
ShotFacts Facts(GameMode mode, int side, std::vector<Piece> drops, bool strikerDropped = false,
                bool coverPending = false, int ownCount = 0, int opponentCount = 0, int queenWinner = -1) {
    ShotFacts f;
    f.mode = mode;
    f.side = side;
    f.drops = std::move(drops);
    f.strikerDropped = strikerDropped;
    f.coverPending = coverPending;
    f.ownCount = ownCount;
    f.opponentCount = opponentCount;
    f.queenWinner = queenWinner;
    return f;
}

std::string Describe(const std::vector<Penalty>& ps) {
    std::string s;
    for (const Penalty& p : ps)
        s += "{side " + std::to_string(p.side) + ", " + std::to_string(p.delay) + " s, drop " +
             std::to_string(p.drop) + "} ";
    return s;
}

void Check(const Row& r) {
    const ShotOutcome out = rules::ResolveShot(r.facts);
    EXPECT_EQ(out.fates, r.fates) << r.what;
    // The sizes are compared first, and the flag also ends the loop at the first mismatch, so
    // neither list is read past its end.
    bool samePenalties = out.penalties.size() == r.penalties.size();
    for (size_t i = 0; samePenalties && i < out.penalties.size(); ++i) {
        const Penalty &a = out.penalties[i], &b = r.penalties[i];
        // Delays are float tenths of a second and may differ in the last digits depending on how
        // they were reached, so they are compared with a tolerance.
        samePenalties = a.side == b.side && a.drop == b.drop && std::fabs(a.delay - b.delay) < 1e-5f;
    }
    EXPECT_TRUE(samePenalties) << r.what << ": got " << Describe(out.penalties) << "expected "
                               << Describe(r.penalties);
    EXPECT_EQ(out.nextSide, r.nextSide) << r.what;
    EXPECT_EQ(out.queenWinner, r.queenWinner) << r.what;
    // A row has no field for this, as it follows from the winner changing during the shot: from -1
    // to 0 is a win, while 1 before and 1 after is not.
    EXPECT_EQ(out.queenWon, r.queenWinner != r.facts.queenWinner) << r.what;
    EXPECT_EQ(out.coverPending, r.coverPending) << r.what;
    EXPECT_EQ(out.queenToCentre, r.queenToCentre) << r.what;
    EXPECT_EQ(out.foul, r.foul) << r.what;
    EXPECT_EQ(out.scored, r.scored) << r.what;
}

}  // namespace

// Every row of the rules' summary, for the bottom side in Carrom unless named.
TEST(ShotResolution, TheSummaryOfOutcomes) {
    const GameMode C = GameMode::Carrom;
    // Penalties are spaced 0.1 s apart and the opponent's pieces take no slot: for W, B, W with
    // the striker, drops 0 and 2 go back at 0 and 0.1 s and the extra piece at 0.2 s. A queen
    // dropped with the striker does take the first slot, so the W after her waits 0.1 s. Her
    // return is told by her fate; queenToCentre stands for a queen pending from an earlier shot.
    // When the opponent's last piece falls too early, both sides pay but foul stays false.
    const Row rows[] = {
        {"nothing dropped", Facts(C, 0, {}), {}, {}, 1},
        {"nothing dropped, a pending cover fails", Facts(C, 0, {}, false, true), {}, {}, 1, -1, false, true},
        {"striker alone: the side's newest piece back",
         Facts(C, 0, {}, true),
         {},
         {{0, 0, -1}},
         1,
         -1,
         false,
         false,
         true},
        {"striker alone, a pending cover fails too",
         Facts(C, 0, {}, true, true),
         {},
         {{0, 0, -1}},
         1,
         -1,
         false,
         true,
         true},
        {"striker with pieces: each own piece back, one more, the opponent's to its tray",
         Facts(C, 0, {W, B, W}, true, false, 1),
         {Fate::TakenBack, Fate::ToTray, Fate::TakenBack},
         {{0, 0, 0}, {0, 0.1f, 2}, {0, 0.2f, -1}},
         1,
         -1,
         false,
         false,
         true,
         2},
        {"striker with the queen: straight back",
         Facts(C, 0, {Q, W}, true),
         {Fate::ToCentre, Fate::TakenBack},
         {{0, 0.1f, 1}, {0, 0.2f, -1}},
         1,
         -1,
         false,
         false,
         true,
         1},
        {"striker with a pending queen: back too",
         Facts(C, 0, {B}, true, true),
         {Fate::ToTray},
         {{0, 0, -1}},
         1,
         -1,
         false,
         true,
         true},
        {"own pieces keep the turn",
         Facts(C, 0, {W, W}),
         {Fate::ToTray, Fate::ToTray},
         {},
         0,
         -1,
         false,
         false,
         false,
         2},
        {"own piece covers a pending queen",
         Facts(C, 0, {W}, false, true),
         {Fate::ToTray},
         {},
         0,
         0,
         false,
         false,
         false,
         1},
        {"opponent's piece only: the turn passes", Facts(C, 0, {B}), {Fate::ToTray}, {}, 1},
        {"opponent's piece only: a pending cover fails",
         Facts(C, 0, {B}, false, true),
         {Fate::ToTray},
         {},
         1,
         -1,
         false,
         true},
        {"queen only waits for cover", Facts(C, 0, {Q}), {Fate::ToTray}, {}, 0, -1, true},
        {"queen and own piece: won at once",
         Facts(C, 0, {Q, W}),
         {Fate::ToTray, Fate::ToTray},
         {},
         0,
         0,
         false,
         false,
         false,
         1},
        {"own last piece with the queen open",
         Facts(C, 0, {W}, false, false, 8),
         {Fate::TakenBack},
         {{0, 0, 0}, {0, 0.1f, -1}},
         1,
         -1,
         false,
         false,
         true,
         1},
        {"opponent's last piece with the queen open: it goes back and the side pays",
         Facts(C, 0, {B}, false, false, 3, 8),
         {Fate::BothPay},
         {{0, 0, 0}, {1, 0.1f, 0}},
         1},
        {"the top side's own pieces",
         Facts(C, 1, {B, B}),
         {Fate::ToTray, Fate::ToTray},
         {},
         1,
         -1,
         false,
         false,
         false,
         2},
    };
    // The checks are non-fatal, so one failing row doesn't hide the others, and each message
    // carries the row's name.
    for (const Row& r : rows) Check(r);
}

// The order of the drops: the queen before the last piece is covered by it; after
// it, the last piece is a foul and the queen is still won.
TEST(ShotResolution, QueenAndLastPieceOrder) {
    const GameMode C = GameMode::Carrom;
    // Drops are judged in sequence. From a count of 8, Q then W finds the queen already down, so
    // the ninth piece covers her and the turn stays. W then Q sinks the ninth piece with the queen
    // still open: it is taken back with one more and the turn passes, yet the queen is won. With
    // the striker down as well, two own pieces from 8 cost three in total, with no further charge
    // for the last piece.
    const Row rows[] = {
        {"queen first: the last piece covers it",
         Facts(C, 0, {Q, W}, false, false, 8),
         {Fate::ToTray, Fate::ToTray},
         {},
         0,
         0,
         false,
         false,
         false,
         1},
        {"last piece first: a foul, the queen still won",
         Facts(C, 0, {W, Q}, false, false, 8),
         {Fate::TakenBack, Fate::ToTray},
         {{0, 0, 0}, {0, 0.1f, -1}},
         1,
         0,
         false,
         false,
         true,
         1},
        {"a pending cover: the last piece covers",
         Facts(C, 0, {W}, false, true, 8),
         {Fate::ToTray},
         {},
         0,
         0,
         false,
         false,
         false,
         1},
        {"queen already won: the last piece is no foul",
         Facts(C, 0, {W}, false, false, 8, 0, 1),
         {Fate::ToTray},
         {},
         0,
         1,
         false,
         false,
         false,
         1},
        {"opponent's last piece after the queen was won: to its tray",
         Facts(C, 1, {W}, false, false, 2, 8, 0),
         {Fate::ToTray},
         {},
         0,
         0},
        {"Disc: the last piece simply counts",
         Facts(GameMode::Disc, 0, {W}, false, false, 8),
         {Fate::ToTray},
         {},
         0,
         -1,
         false,
         false,
         false,
         1},
        {"Disc: the opponent's last piece simply counts for it",
         Facts(GameMode::Disc, 0, {B}, false, false, 0, 8),
         {Fate::ToTray},
         {},
         1},
        {"two own pieces and the striker from a count of 8: both back, one more",
         Facts(C, 0, {W, W}, true, false, 8),
         {Fate::TakenBack, Fate::TakenBack},
         {{0, 0, 0}, {0, 0.1f, 1}, {0, 0.2f, -1}},
         1,
         -1,
         false,
         false,
         true,
         2},
    };
    for (const Row& r : rows) Check(r);
}

// FreeStyle: either colour scores for the shooter, keeps the turn and covers; a
// striker foul takes back only the shooter's own colour plus one more.
TEST(ShotResolution, FreeStyle) {
    const GameMode F = GameMode::FreeStyle;
    // In the foul row both drops score, so scored is 2, but only W is side 0's own colour. It is
    // taken back by its index, 1, with no delay because B uses no slot, and the extra piece
    // follows at 0.1 s.
    const Row rows[] = {
        {"either colour keeps the turn", Facts(F, 0, {B}), {Fate::ToTray}, {}, 0, -1, false, false, false, 1},
        {"either colour covers",
         Facts(F, 1, {W}, false, true),
         {Fate::ToTray},
         {},
         1,
         1,
         false,
         false,
         false,
         1},
        {"queen alone waits", Facts(F, 1, {Q}), {Fate::ToTray}, {}, 1, -1, true},
        {"a foul takes back own colour only, then one more",
         Facts(F, 0, {B, W}, true),
         {Fate::ToTray, Fate::TakenBack},
         {{0, 0, 1}, {0, 0.1f, -1}},
         1,
         -1,
         false,
         false,
         true,
         2},
        {"nothing dropped passes", Facts(F, 0, {}), {}, {}, 1},
    };
    for (const Row& r : rows) Check(r);
}
