// The rules of one shot, as literal facts in and outcomes out: no table, no
// engine. The staged-table cases in ResolutionTest show the same rules carried
// out on the real board.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "carrom/ShotResolution.h"

using rules::Fate;
using rules::FoulReason;
using rules::Penalty;
using rules::Piece;
using rules::QueenNews;
using rules::ShotFacts;
using rules::ShotOutcome;

namespace {

// The colours belong to the sides, not to the shooter: when side 1 shoots, B is the own colour and
// W the opponent's.
constexpr Piece W = Piece::Bottom;  // side 0's colour
constexpr Piece B = Piece::Top;     // side 1's colour
constexpr Piece Q = Piece::Queen;

// One case: the facts handed to the resolver and the outcome expected back. The defaults describe
// a shot with no consequences, so a row names just what differs from that. Designated initializers
// must follow the declaration order, so moving a field here breaks the rows that use it. nextSide
// has no default; a row that left it out would silently expect side 0.
struct Row {
    const char* what;
    ShotFacts facts;
    // One fate per dropped piece, in the order of facts.drops. The striker has no entry here, nor
    // has a queen left pending by an earlier shot.
    std::vector<Fate> fates = {};
    // Listed in the order they are paid, 0.1 s apart. In each penalty, drop is the index in
    // facts.drops of the piece that caused it, even when the paying side does not own that piece;
    // -1 means no particular drop, and the side gives back its newest piece.
    std::vector<Penalty> penalties = {};
    int nextSide;
    // The holder after the shot, with -1 for nobody. A row whose facts already name a winner must
    // repeat it here, because the resolver passes it on.
    int queenWinner = -1;
    // The state left for the next shot, not the one the shot began with: a pending cover that
    // succeeds or fails in this shot ends as false.
    bool coverPending = false;
    // Set when a queen pending from an earlier shot goes back. A queen that drops in the same shot
    // as the striker is reported through its own fate, ToCentre, and this flag stays false.
    bool queenToCentre = false;
    // Not the same as having penalties: when the opponent's last piece falls with the queen open,
    // both sides pay and this stays false.
    bool foul = false;
    // Counts what the shot pocketed for the shooter before anything is taken back. Drops of W, B,
    // W with the striker still give side 0 a score of 2, though both W pieces return.
    int scored = 0;
    FoulReason reason = FoulReason::None;
    QueenNews queen = QueenNews::None;
};

// Turns penalties into text for the failure message, since the comparison in Check yields a bare
// true or false. An empty list gives an empty string.
std::string Describe(const std::vector<Penalty>& ps) {
    std::string s;
    for (const Penalty& p : ps)
        s += "{side " + std::to_string(p.side) + ", " + std::to_string(p.delay) + " s, drop " +
             std::to_string(p.drop) + "} ";
    return s;
}

// Resolves one row and compares each field of the outcome. The checks are non-fatal, so one run
// shows all the mismatches of a row, each labelled with its description.
void Check(const Row& r) {
    const ShotOutcome out = rules::ResolveShot(r.facts);
    EXPECT_EQ(out.fates, r.fates) << r.what;
    // Sizes are compared first, which keeps the indexing below within both lists; the loop then
    // stops at the first pair that differs.
    bool samePenalties = out.penalties.size() == r.penalties.size();
    for (size_t i = 0; samePenalties && i < out.penalties.size(); ++i) {
        const Penalty &a = out.penalties[i], &b = r.penalties[i];
        // Delays are floats built up in steps of 0.1, so they are matched within a small
        // tolerance, while side and drop must be exact.
        samePenalties = a.side == b.side && a.drop == b.drop && std::fabs(a.delay - b.delay) < 1e-5f;
    }
    EXPECT_TRUE(samePenalties) << r.what << ": got " << Describe(out.penalties) << "expected "
                               << Describe(r.penalties);
    EXPECT_EQ(out.nextSide, r.nextSide) << r.what;
    EXPECT_EQ(out.queenWinner, r.queenWinner) << r.what;
    // Derived, not listed in the rows: the queen counts as won by this shot just when the holder
    // changes. From -1 to 0 it is true; with 1 before and 1 after it is false.
    EXPECT_EQ(out.queenWon, r.queenWinner != r.facts.queenWinner) << r.what;
    EXPECT_EQ(out.coverPending, r.coverPending) << r.what;
    EXPECT_EQ(out.queenToCentre, r.queenToCentre) << r.what;
    EXPECT_EQ(out.foul, r.foul) << r.what;
    EXPECT_EQ(out.scored, r.scored) << r.what;
    EXPECT_EQ(out.foulReason, r.reason) << r.what;
    EXPECT_EQ(out.queen, r.queen) << r.what;
    // Every penalty the banner shows for has a reason to name.
    EXPECT_EQ(out.foulReason != FoulReason::None, !out.penalties.empty()) << r.what;
}

}  // namespace

// Every row of the rules' summary, for the bottom side in Carrom unless named.
TEST(ShotResolution, TheSummaryOfOutcomes) {
    const GameMode C = GameMode::Carrom;
    // Counts in the facts are those before the shot, so 8 means the next piece of that colour is
    // its ninth and last. Delays show what takes up a step: for W, B, W with the striker, the two
    // W pieces pay at 0 and 0.1 s and the extra piece at 0.2 s, so B takes none. For Q, W with the
    // striker, W pays at 0.1 s, because the returning queen uses the first step. A queen pending
    // from before uses none: there the extra piece is due at 0.
    const Row rows[] = {
        {.what = "nothing dropped", .facts = {.mode = C, .side = 0, .drops = {}}, .nextSide = 1},
        {.what = "nothing dropped, a pending cover fails",
         .facts = {.mode = C, .side = 0, .coverPending = true, .drops = {}},
         .nextSide = 1,
         .queenToCentre = true,
         .queen = QueenNews::BackToCentre},
        {.what = "striker alone: the side's newest piece back",
         .facts = {.mode = C, .side = 0, .drops = {}, .strikerDropped = true},
         .penalties = {{.side = 0, .delay = 0, .drop = -1}},
         .nextSide = 1,
         .foul = true,
         .reason = FoulReason::StrikerPocketed},
        {.what = "striker alone, a pending cover fails too",
         .facts = {.mode = C, .side = 0, .coverPending = true, .drops = {}, .strikerDropped = true},
         .penalties = {{.side = 0, .delay = 0, .drop = -1}},
         .nextSide = 1,
         .queenToCentre = true,
         .foul = true,
         .reason = FoulReason::StrikerPocketed,
         .queen = QueenNews::BackToCentre},
        {.what = "striker with pieces: each own piece back, one more, the opponent's to its tray",
         .facts = {.mode = C, .side = 0, .ownCount = 1, .drops = {W, B, W}, .strikerDropped = true},
         .fates = {Fate::TakenBack, Fate::ToTray, Fate::TakenBack},
         .penalties = {{.side = 0, .delay = 0, .drop = 0},
                       {.side = 0, .delay = 0.1f, .drop = 2},
                       {.side = 0, .delay = 0.2f, .drop = -1}},
         .nextSide = 1,
         .foul = true,
         .scored = 2,
         .reason = FoulReason::StrikerPocketed},
        {.what = "striker with the queen: straight back",
         .facts = {.mode = C, .side = 0, .drops = {Q, W}, .strikerDropped = true},
         .fates = {Fate::ToCentre, Fate::TakenBack},
         .penalties = {{.side = 0, .delay = 0.1f, .drop = 1}, {.side = 0, .delay = 0.2f, .drop = -1}},
         .nextSide = 1,
         .foul = true,
         .scored = 1,
         .reason = FoulReason::StrikerPocketed,
         .queen = QueenNews::BackToCentre},
        {.what = "striker with a pending queen: back too",
         .facts = {.mode = C, .side = 0, .coverPending = true, .drops = {B}, .strikerDropped = true},
         .fates = {Fate::ToTray},
         .penalties = {{.side = 0, .delay = 0, .drop = -1}},
         .nextSide = 1,
         .queenToCentre = true,
         .foul = true,
         .reason = FoulReason::StrikerPocketed,
         .queen = QueenNews::BackToCentre},
        {.what = "own pieces keep the turn",
         .facts = {.mode = C, .side = 0, .drops = {W, W}},
         .fates = {Fate::ToTray, Fate::ToTray},
         .nextSide = 0,
         .scored = 2},
        {.what = "own piece covers a pending queen",
         .facts = {.mode = C, .side = 0, .coverPending = true, .drops = {W}},
         .fates = {Fate::ToTray},
         .nextSide = 0,
         .queenWinner = 0,
         .scored = 1,
         .queen = QueenNews::Covered},
        {.what = "opponent's piece only: the turn passes",
         .facts = {.mode = C, .side = 0, .drops = {B}},
         .fates = {Fate::ToTray},
         .nextSide = 1},
        {.what = "opponent's piece only: a pending cover fails",
         .facts = {.mode = C, .side = 0, .coverPending = true, .drops = {B}},
         .fates = {Fate::ToTray},
         .nextSide = 1,
         .queenToCentre = true,
         .queen = QueenNews::BackToCentre},
        {.what = "queen only waits for cover",
         .facts = {.mode = C, .side = 0, .drops = {Q}},
         .fates = {Fate::ToTray},
         .nextSide = 0,
         .coverPending = true,
         .queen = QueenNews::WaitsForCover},
        // Nothing of the side's own colour, so no cover; but the queen dropped in
        // this shot, so it waits and the side shoots again to cover it.
        {.what = "queen with an opponent's piece: the queen waits, the side keeps the turn",
         .facts = {.mode = C, .side = 0, .drops = {Q, B}},
         .fates = {Fate::ToTray, Fate::ToTray},
         .nextSide = 0,
         .coverPending = true,
         .queen = QueenNews::WaitsForCover},
        {.what = "an opponent's piece, then the queen: the same",
         .facts = {.mode = C, .side = 0, .drops = {B, Q}},
         .fates = {Fate::ToTray, Fate::ToTray},
         .nextSide = 0,
         .coverPending = true,
         .queen = QueenNews::WaitsForCover},
        {.what = "queen and own piece: won at once",
         .facts = {.mode = C, .side = 0, .drops = {Q, W}},
         .fates = {Fate::ToTray, Fate::ToTray},
         .nextSide = 0,
         .queenWinner = 0,
         .scored = 1,
         .queen = QueenNews::Covered},
        {.what = "own last piece with the queen open",
         .facts = {.mode = C, .side = 0, .ownCount = 8, .drops = {W}},
         .fates = {Fate::TakenBack},
         .penalties = {{.side = 0, .delay = 0, .drop = 0}, {.side = 0, .delay = 0.1f, .drop = -1}},
         .nextSide = 1,
         .foul = true,
         .scored = 1,
         .reason = FoulReason::OwnLastPiece},
        {.what = "opponent's last piece with the queen open: it goes back and the side pays",
         .facts = {.mode = C, .side = 0, .ownCount = 3, .opponentCount = 8, .drops = {B}},
         .fates = {Fate::BothPay},
         .penalties = {{.side = 0, .delay = 0, .drop = 0}, {.side = 1, .delay = 0.1f, .drop = 0}},
         .nextSide = 1,
         .reason = FoulReason::OpponentsLastPiece},
        // The opponent's last piece takes away what the own piece earned: both sides
        // pay, and the turn passes whichever dropped first. No foul of the shot's own.
        {.what = "an own piece with the opponent's last piece: both pay, the turn passes",
         .facts = {.mode = C, .side = 0, .ownCount = 3, .opponentCount = 8, .drops = {W, B}},
         .fates = {Fate::ToTray, Fate::BothPay},
         .penalties = {{.side = 0, .delay = 0, .drop = 1}, {.side = 1, .delay = 0.1f, .drop = 1}},
         .nextSide = 1,
         .scored = 1,
         .reason = FoulReason::OpponentsLastPiece},
        {.what = "the opponent's last piece, then an own piece: the same",
         .facts = {.mode = C, .side = 0, .ownCount = 3, .opponentCount = 8, .drops = {B, W}},
         .fates = {Fate::BothPay, Fate::ToTray},
         .penalties = {{.side = 0, .delay = 0, .drop = 0}, {.side = 1, .delay = 0.1f, .drop = 0}},
         .nextSide = 1,
         .scored = 1,
         .reason = FoulReason::OpponentsLastPiece},
        // The opponent's count is the one before the shot: each of its pieces dropped
        // here is "its last", and each costs both sides a penalty, 0.1 s apart.
        {.what = "two of the opponent's pieces at its count of 8: each costs both sides",
         .facts = {.mode = C, .side = 0, .ownCount = 2, .opponentCount = 8, .drops = {B, B}},
         .fates = {Fate::BothPay, Fate::BothPay},
         .penalties = {{.side = 0, .delay = 0, .drop = 0},
                       {.side = 1, .delay = 0.1f, .drop = 0},
                       {.side = 0, .delay = 0.2f, .drop = 1},
                       {.side = 1, .delay = 0.3f, .drop = 1}},
         .nextSide = 1,
         .reason = FoulReason::OpponentsLastPiece},
        {.what = "the top side's own pieces",
         .facts = {.mode = C, .side = 1, .drops = {B, B}},
         .fates = {Fate::ToTray, Fate::ToTray},
         .nextSide = 1,
         .scored = 2},
    };
    // Rows share no state, so they can be reordered or extended freely.
    for (const Row& r : rows) Check(r);
}

// The order of the drops: the queen before the last piece is covered by it; after
// it, the last piece is a foul and the queen is still won.
TEST(ShotResolution, QueenAndLastPieceOrder) {
    const GameMode C = GameMode::Carrom;
    // At a count of 8, drops are judged one by one. With Q, W the queen is already down when W
    // falls, so W covers it and the turn stays. With W, Q the queen is still open when W falls, so
    // W comes back with one more piece and the turn passes, yet W still covers the queen. A queen
    // won earlier by either side lifts the rule, and Disc does not apply it. When the striker
    // falls too, its foul names the reason and the extra piece is charged once: two W pieces give
    // three penalties, not four.
    const Row rows[] = {
        {.what = "queen first: the last piece covers it",
         .facts = {.mode = C, .side = 0, .ownCount = 8, .drops = {Q, W}},
         .fates = {Fate::ToTray, Fate::ToTray},
         .nextSide = 0,
         .queenWinner = 0,
         .scored = 1,
         .queen = QueenNews::Covered},
        {.what = "last piece first: a foul, the queen still won",
         .facts = {.mode = C, .side = 0, .ownCount = 8, .drops = {W, Q}},
         .fates = {Fate::TakenBack, Fate::ToTray},
         .penalties = {{.side = 0, .delay = 0, .drop = 0}, {.side = 0, .delay = 0.1f, .drop = -1}},
         .nextSide = 1,
         .queenWinner = 0,
         .foul = true,
         .scored = 1,
         .reason = FoulReason::OwnLastPiece,
         .queen = QueenNews::Covered},
        {.what = "a pending cover: the last piece covers",
         .facts = {.mode = C, .side = 0, .ownCount = 8, .coverPending = true, .drops = {W}},
         .fates = {Fate::ToTray},
         .nextSide = 0,
         .queenWinner = 0,
         .scored = 1,
         .queen = QueenNews::Covered},
        {.what = "queen already won: the last piece is no foul",
         .facts = {.mode = C, .side = 0, .ownCount = 8, .queenWinner = 1, .drops = {W}},
         .fates = {Fate::ToTray},
         .nextSide = 0,
         .queenWinner = 1,
         .scored = 1},
        {.what = "opponent's last piece after the queen was won: to its tray",
         .facts = {.mode = C, .side = 1, .ownCount = 2, .opponentCount = 8, .queenWinner = 0, .drops = {W}},
         .fates = {Fate::ToTray},
         .nextSide = 0,
         .queenWinner = 0},
        {.what = "Disc: the last piece simply counts",
         .facts = {.mode = GameMode::Disc, .side = 0, .ownCount = 8, .drops = {W}},
         .fates = {Fate::ToTray},
         .nextSide = 0,
         .scored = 1},
        {.what = "Disc: the opponent's last piece simply counts for it",
         .facts = {.mode = GameMode::Disc, .side = 0, .opponentCount = 8, .drops = {B}},
         .fates = {Fate::ToTray},
         .nextSide = 1},
        {.what = "two own pieces and the striker from a count of 8: both back, one more",
         .facts = {.mode = C, .side = 0, .ownCount = 8, .drops = {W, W}, .strikerDropped = true},
         .fates = {Fate::TakenBack, Fate::TakenBack},
         .penalties = {{.side = 0, .delay = 0, .drop = 0},
                       {.side = 0, .delay = 0.1f, .drop = 1},
                       {.side = 0, .delay = 0.2f, .drop = -1}},
         .nextSide = 1,
         .foul = true,
         .scored = 2,
         .reason = FoulReason::StrikerPocketed},
    };
    for (const Row& r : rows) Check(r);
}

// FreeStyle: either colour scores for the shooter, keeps the turn and covers; a
// striker foul takes back only the shooter's own colour plus one more.
TEST(ShotResolution, FreeStyle) {
    const GameMode F = GameMode::FreeStyle;
    // Scoring and paying use different tests of ownership here. For side 0, drops of B, W with the
    // striker score 2, but B stays in the tray and only W is taken back, at 0 s, followed by the
    // extra piece at 0.1 s. The queen alone still has to wait for a cover, as in Carrom.
    const Row rows[] = {
        {.what = "either colour keeps the turn",
         .facts = {.mode = F, .side = 0, .drops = {B}},
         .fates = {Fate::ToTray},
         .nextSide = 0,
         .scored = 1},
        {.what = "either colour covers",
         .facts = {.mode = F, .side = 1, .coverPending = true, .drops = {W}},
         .fates = {Fate::ToTray},
         .nextSide = 1,
         .queenWinner = 1,
         .scored = 1,
         .queen = QueenNews::Covered},
        {.what = "queen alone waits",
         .facts = {.mode = F, .side = 1, .drops = {Q}},
         .fates = {Fate::ToTray},
         .nextSide = 1,
         .coverPending = true,
         .queen = QueenNews::WaitsForCover},
        {.what = "a foul takes back own colour only, then one more",
         .facts = {.mode = F, .side = 0, .drops = {B, W}, .strikerDropped = true},
         .fates = {Fate::ToTray, Fate::TakenBack},
         .penalties = {{.side = 0, .delay = 0, .drop = 1}, {.side = 0, .delay = 0.1f, .drop = -1}},
         .nextSide = 1,
         .foul = true,
         .scored = 2,
         .reason = FoulReason::StrikerPocketed},
        {.what = "nothing dropped passes", .facts = {.mode = F, .side = 0, .drops = {}}, .nextSide = 1},
    };
    for (const Row& r : rows) Check(r);
}
