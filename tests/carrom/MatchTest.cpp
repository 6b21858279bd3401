// The match's operations on their own, with no scene: credits, resolutions,
// penalties, the trays' counts, the end of a match, the clock and taking up a
// saved state.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "carrom/Match.h"

namespace {

using carrom::Match;
using carrom::MatchState;
using rules::Piece;

// A full table: nine light pieces (0..8), nine dark ones (9..17), the queen (18).
constexpr int kQ = 18;
// Piece numbers in these tests count from 1, while the match knows a piece by its index in the
// table's list: W(1) is 0 and W(9) is 8.
constexpr int W(int n) {
    return n - 1;
}
// The dark pieces follow the nine light ones, so B(1) is 9 and B(9) is 17, one short of the queen
// at kQ.
constexpr int B(int n) {
    return 8 + n;
}

// The order of insertion is what makes W, B and kQ right: a piece's index is its place in this
// vector. Piece::Bottom is the light colour, which side 0 plays, and Piece::Top the dark one of
// side 1.
std::vector<Piece> FullTable() {
    std::vector<Piece> p(9, Piece::Bottom);
    p.insert(p.end(), 9, Piece::Top);
    p.push_back(Piece::Queen);
    return p;
}

// Side 0 has the turn in the match returned here; a test that wants side 1 to shoot calls PassTurn
// first.
Match Fresh(GameMode mode) {
    Match m;
    m.Begin(mode, FullTable());
    return m;
}

// One shot as the script of a case: the pieces in the order they drop, then whether the striker
// fell too. An empty {} is a shot that pockets nothing.
struct Shot {
    std::vector<int> drops;
    bool strikerDropped = false;
};

// Plays the shots one after the other as the board does: a turn begins, the
// pieces drop, the shot is resolved. The last resolution is returned.
Match::Resolution Play(Match& m, const std::vector<Shot>& shots) {
    Match::Resolution last;
    for (const Shot& s : shots) {
        // Starts the list of drops afresh, so that each resolution judges its own shot alone;
        // credits and a pending cover carry over from the shot before.
        m.BeginTurn();
        // A refused drop means that the case itself is wrong, for instance a piece used twice, so
        // it is reported with the piece's index.
        for (int piece : s.drops) EXPECT_TRUE(m.Credit(piece)) << piece;
        last = m.ResolveShot(s.strikerDropped);
        // The tray counts move only here. Without it a match would keep its credits but its trays
        // would still show the old numbers.
        m.Tally();
    }
    return last;
}

TEST(MatchTest, ShotsChangeTheTurnTheCreditsAndTheQueen) {
    // The defaults describe a Carrom match in which nothing has happened, so a row names only what
    // its shots change. The designated initializers must keep the order in which the members are
    // declared.
    struct Case {
        const char* what;
        GameMode mode = GameMode::Carrom;
        int firstTurn = 0;
        std::vector<Shot> shots;
        // The side to play after the last shot, not the one that took it.
        int turn = 0;
        std::vector<int> credits[2] = {};
        int queenWinner = -1;
        bool cover = false;
        // Set only while the queen waits for her cover; once she is won or sent back it is -1
        // again.
        int queenHeld = -1;
        int queenBack = -1;  // of the last shot
        int fouls[2] = {0, 0};
        // Counts only what a side pocketed for itself: neither the queen nor an opponent's piece
        // adds to it, so B(2) dropped by side 0 is credited to side 1 and leaves both counts at 0.
        int pocketed[2] = {0, 0};
    };
    const Case cases[] = {
        {.what = "nothing dropped passes the turn", .shots = {{}}, .turn = 1},
        {.what = "own pieces keep the turn, credited in the order they dropped",
         .shots = {{{W(3), W(1)}}},
         .turn = 0,
         .credits = {{W(3), W(1)}, {}},
         .pocketed = {2, 0}},
        {.what = "an opponent's piece goes to its tray and the turn passes",
         .shots = {{{B(2)}}},
         .turn = 1,
         .credits = {{}, {B(2)}}},
        {.what = "the queen alone waits for her cover",
         .shots = {{{kQ}}},
         .turn = 0,
         .cover = true,
         .queenHeld = kQ},
        {.what = "the queen covered by an own piece is won",
         .shots = {{{kQ}}, {{W(1)}}},
         .turn = 0,
         .credits = {{W(1)}, {}},
         .queenWinner = 0,
         .pocketed = {1, 0}},
        {.what = "the queen and an own piece in one shot: won at once",
         .shots = {{{kQ, W(4)}}},
         .turn = 0,
         .credits = {{W(4)}, {}},
         .queenWinner = 0,
         .pocketed = {1, 0}},
        {.what = "the queen not covered goes back and the turn passes",
         .shots = {{{kQ}}, {}},
         .turn = 1,
         .queenBack = kQ},
        {.what = "the queen covered by an opponent's piece only goes back",
         .shots = {{{kQ}}, {{B(1)}}},
         .turn = 1,
         .credits = {{}, {B(1)}},
         .queenBack = kQ},
        {.what = "the striker in a pocket is a foul and passes the turn",
         .shots = {{{}, true}},
         .turn = 1,
         .fouls = {1, 0}},
        {.what = "the queen with the striker is not held: she goes back as her drop's fate",
         .shots = {{{kQ, W(2)}, true}},
         .turn = 1,
         .credits = {{W(2)}, {}},  // until the penalties the board pays take it back
         .fouls = {1, 0},
         .pocketed = {1, 0}},
        {.what = "a pending queen is lost to a foul",
         .shots = {{{kQ}}, {{}, true}},
         .turn = 1,
         .queenBack = kQ,
         .fouls = {1, 0}},
        {.what = "the top side's shots count for the top side",
         .firstTurn = 1,
         .shots = {{{B(5)}}, {{}, true}},
         .turn = 0,
         .credits = {{}, {B(5)}},
         .fouls = {0, 1},
         .pocketed = {0, 1}},
        {.what = "FreeStyle: every colour goes to the side that shot",
         .mode = GameMode::FreeStyle,
         .firstTurn = 1,
         .shots = {{{W(1), B(1)}}},
         .turn = 1,
         .credits = {{}, {W(1), B(1)}},
         .pocketed = {0, 2}},
    };
    for (const Case& c : cases) {
        Match m = Fresh(c.mode);
        // No queen is waiting in a fresh match, so this only hands the turn to side 1.
        if (c.firstTurn == 1) m.PassTurn();
        // r speaks of the last shot alone, whereas the state read below has gathered the effects
        // of all shots in the row.
        const Match::Resolution r = Play(m, c.shots);
        const MatchState& s = m.State();
        EXPECT_EQ(s.First_Turn, c.turn) << c.what;
        EXPECT_EQ(s.credits[0], c.credits[0]) << c.what;
        EXPECT_EQ(s.credits[1], c.credits[1]) << c.what;
        EXPECT_EQ(s.King_Winner_Index, c.queenWinner) << c.what;
        EXPECT_EQ(s.isCoverMove, c.cover) << c.what;
        EXPECT_EQ(m.QueenHeld(), c.queenHeld) << c.what;
        EXPECT_EQ(r.queenBack, c.queenBack) << c.what;
        EXPECT_EQ(s.foulsBySide[0], c.fouls[0]) << c.what;
        EXPECT_EQ(s.foulsBySide[1], c.fouls[1]) << c.what;
        EXPECT_EQ(s.pocketedBySide[0], c.pocketed[0]) << c.what;
        EXPECT_EQ(s.pocketedBySide[1], c.pocketed[1]) << c.what;
        // A shot that pockets nothing counts as well, but the PassTurn that sets up side 1 does
        // not: the row with firstTurn 1 and two shots expects 2.
        EXPECT_EQ(s.shotsResolved, static_cast<int>(c.shots.size())) << c.what;
        // Each drop gets one fate, the queen's included, so the two lists can be read in step.
        EXPECT_EQ(r.drops.size(), r.outcome.fates.size()) << c.what;
    }
}

// A turn given away without a shot (the clock ran out) is the cover missed:
// the queen goes back, and the other side's next piece does not win her.
TEST(MatchTest, ATurnPassedWithTheQueenUncoveredSendsHerBack) {
    // The cover rule holds in FreeStyle too, although any colour counts for the shooter there.
    for (GameMode mode : {GameMode::Carrom, GameMode::FreeStyle}) {
        Match m = Fresh(mode);
        Play(m, {{.drops = {kQ}}});
        ASSERT_TRUE(m.State().isCoverMove);
        EXPECT_EQ(m.PassTurn(), kQ) << "her piece goes back to the centre";
        EXPECT_FALSE(m.State().isCoverMove);
        EXPECT_EQ(m.Turn(), 1);
        // B(1) is side 1's own piece and would cover the queen if the pending cover had outlived
        // the pass.
        Play(m, {{.drops = {B(1)}}});
        EXPECT_EQ(m.State().King_Winner_Index, -1) << "the other side's piece does not win her";
        EXPECT_EQ(m.PassTurn(), -1) << "with no queen waiting, nothing goes back";
    }
}

// Credit keeps two lists: the drops of this shot, queen included, and the credits of each side,
// which last. It returns false and changes neither list for a piece already credited or an index
// off the table.
TEST(MatchTest, ADropIsRecordedOnceAndOnlyForThisShot) {
    Match m = Fresh(GameMode::Carrom);
    EXPECT_TRUE(m.Credit(kQ));
    EXPECT_TRUE(m.Credit(W(2)));
    EXPECT_EQ(m.Drops(), (std::vector<int>{kQ, W(2)})) << "the queen is a drop, never a credit";
    EXPECT_TRUE(m.Credits(0) == std::vector<int>{W(2)});
    EXPECT_FALSE(m.Credit(W(2))) << "credited already";
    EXPECT_FALSE(m.Credit(-1));
    // The table has 19 pieces, so 18 is the last valid index and 19 the first beyond it.
    EXPECT_FALSE(m.Credit(19));
    EXPECT_EQ(m.Drops().size(), 2u);
    m.BeginTurn();
    EXPECT_TRUE(m.Drops().empty());
    EXPECT_EQ(m.Credits(0).size(), 1u) << "a new turn keeps the credits";
}

TEST(MatchTest, APenaltyTakesTheNewestCreditAndTheTraysCountWhenTallied) {
    Match m = Fresh(GameMode::Disc);
    // No shot is resolved in between, so the turn stays with side 0 throughout.
    for (int piece : {W(1), W(2), W(3)}) m.Credit(piece);
    EXPECT_EQ(m.TrayCount(0), 0) << "the counts wait for the flights to land";
    m.Tally();
    EXPECT_EQ(m.TrayCount(0), 3);
    EXPECT_EQ(m.PayPenalty(0), W(3));
    EXPECT_EQ(m.PayPenalty(0), W(2));
    // Two credits have been taken back, yet the tray still shows 3 until the next Tally, which
    // brings it down to 1.
    EXPECT_EQ(m.TrayCount(0), 3);
    m.Tally();
    EXPECT_EQ(m.TrayCount(0), 1);
    EXPECT_EQ(m.PayPenalty(1), -1) << "nothing to take back";
    EXPECT_EQ(m.PayPenalty(0), W(1));
    EXPECT_EQ(m.PayPenalty(0), -1);

    Match free = Fresh(GameMode::FreeStyle);
    free.Credit(B(1));
    free.Tally();
    EXPECT_EQ(free.TrayCount(0), 0) << "FreeStyle counts points, not pieces";
    // Side 0 gets the points for a dark piece, since in FreeStyle the shooter is credited whatever
    // the colour.
    EXPECT_EQ(free.Points(0), 10);
}

TEST(MatchTest, TheMatchEndsAtNinePiecesOrTheFreeStyleTarget) {
    struct Case {
        const char* what;
        GameMode mode;
        std::vector<int> credits[2] = {};
        int queenWinner = -1;
        // True puts the credits in through Restore, false through Credit with no Tally after it,
        // which leaves the trays behind the credits.
        bool tallied = true;
        bool over;
        int winner;
    };
    std::vector<int> nineWhite, eightWhite, nineBlack;
    for (int n = 1; n <= 9; ++n) {
        nineWhite.push_back(W(n));
        nineBlack.push_back(B(n));
    }
    eightWhite.assign(nineWhite.begin(), nineWhite.end() - 1);
    // The FreeStyle rows follow from 10 points for a dark piece, 20 for a light one and 50 for the
    // queen: 6 * 10 + 50 = 110 falls short, 7 * 10 + 50 = 120 reaches the target, and so does 6 *
    // 20 = 120 without her.
    const Case cases[] = {
        {"eight of nine is not the end", GameMode::Disc, {eightWhite, {}}, -1, true, false, -1},
        {"nine light pieces win for the bottom side", GameMode::Disc, {nineWhite, {}}, -1, true, true, 0},
        {"nine dark pieces win for the top side", GameMode::Carrom, {{}, nineBlack}, -1, true, true, 1},
        {"the ninth credited but still flying: over, no winner yet",
         GameMode::Disc,
         {nineWhite, {}},
         -1,
         false,
         true,
         -1},
        {"FreeStyle: 110 points is short",
         GameMode::FreeStyle,
         {{}, {B(1), B(2), B(3), B(4), B(5), B(6)}},
         1,
         true,
         false,
         -1},
        {"FreeStyle: 120 points wins",
         GameMode::FreeStyle,
         {{}, {B(1), B(2), B(3), B(4), B(5), B(6), B(7)}},
         1,
         true,
         true,
         1},
        {"FreeStyle: six light pieces are 120",
         GameMode::FreeStyle,
         {{W(1), W(2), W(3), W(4), W(5), W(6)}, {}},
         -1,
         false,
         true,
         0},
    };
    for (const Case& c : cases) {
        Match m = Fresh(c.mode);
        // Starting from the fresh match's own state keeps every field the row does not set valid
        // for this table.
        MatchState s = m.State();
        s.credits[0] = c.credits[0];
        s.credits[1] = c.credits[1];
        s.King_Winner_Index = c.queenWinner;
        if (c.tallied) {
            // Tally is not called on this path, yet the rows expect a winner, so Restore must
            // bring the tray counts up to the credits by itself.
            ASSERT_TRUE(m.Restore(s, nullptr)) << c.what;
        } else {
            // Credited in this shot: the trays have not counted them yet.
            for (int side : {0, 1})
                for (int piece : c.credits[side]) {
                    // FreeStyle credits the side to play, so the turn has to be on the side meant
                    // to receive the piece. In the other modes the colour decides and the turn
                    // does not matter.
                    if (m.Turn() != side && c.mode == GameMode::FreeStyle) m.PassTurn();
                    m.Credit(piece);
                }
        }
        EXPECT_EQ(m.IsOver(), c.over) << c.what;
        // With nine pieces the end follows from the credits but the winner from the tray counts,
        // hence over with winner -1 while the ninth still flies. FreeStyle points need no Tally,
        // so there the winner is known at once.
        EXPECT_EQ(m.Winner(), c.winner) << c.what;
    }
}

TEST(MatchTest, TheClockOfTheSideToPlayRunsDown) {
    Match m = Fresh(GameMode::Disc);
    EXPECT_EQ(m.Clock(0), 0.0f) << "no clock before it is started";
    m.StartClock();
    EXPECT_EQ(m.Clock(0), 1.0f);
    EXPECT_EQ(m.Clock(1), 0.0f);
    // The tick that empties the clock returns true and ends the loop uncounted, hence ticks + 1
    // below. The bound of 1000 makes a clock that never runs out fail instead of hanging the test.
    int ticks = 0;
    while (!m.TickClock(0.0025f) && ticks < 1000) ++ticks;
    // 1 / 0.0025 is 400; the tolerance of one tick allows for float rounding over that many
    // subtractions.
    EXPECT_NEAR(ticks + 1, 400, 1) << "a 0.0025 step empties the clock in 400 ticks";
    m.PassTurn();
    m.StartClock();
    EXPECT_EQ(m.Clock(1), 1.0f);
    EXPECT_EQ(m.Clock(0), 0.0f);
    EXPECT_FALSE(m.TickClock(0.5f));
    // Exact comparison is fine here, as 1 and 0.5 have exact float values.
    EXPECT_EQ(m.Clock(1), 0.5f);
    m.StopClock();
    EXPECT_EQ(m.Clock(0), 0.0f);
    EXPECT_EQ(m.Clock(1), 0.0f);
}

TEST(MatchTest, ARestoredStateIsRefusedWhenTheTableCannotHoldIt) {
    struct Case {
        const char* what;
        GameMode mode;
        std::vector<int> credits[2] = {};
        int queenWinner = -1;
        bool cover = false;
        int turn = 0;
    };
    const Case cases[] = {
        {"a piece the table does not have", GameMode::Disc, {{19}, {}}},
        {"a negative piece", GameMode::Disc, {{-1}, {}}},
        {"the queen credited", GameMode::Carrom, {{kQ}, {}}},
        {"a piece credited twice", GameMode::FreeStyle, {{W(1)}, {W(1)}}},
        {"a dark piece in the light tray", GameMode::Disc, {{B(1)}, {}}},
        {"a cover pending for a queen already won", GameMode::Carrom, {{}, {}}, 0, true},
        {"a turn of a third side", GameMode::Disc, {{}, {}}, -1, false, 2},
    };
    for (const Case& c : cases) {
        Match m = Fresh(c.mode);
        // Gives the match a credit to lose, so that a refusal which had cleared or half replaced
        // the state would show in the comparison below.
        Play(m, {{{W(2)}}});
        // Has to be a copy: a reference could follow the match and would then equal it whatever
        // Restore did.
        const MatchState before = m.State();
        MatchState s = before;
        s.credits[0] = c.credits[0];
        s.credits[1] = c.credits[1];
        s.King_Winner_Index = c.queenWinner;
        s.isCoverMove = c.cover;
        s.First_Turn = c.turn;
        std::string error;
        EXPECT_FALSE(m.Restore(s, &error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
        EXPECT_EQ(m.State(), before) << c.what << ": a refusal changes nothing";
    }
    Match noQueen;
    // Eighteen pieces and no Piece::Queen. The credits stay empty, so the pending cover is the
    // only thing to refuse.
    noQueen.Begin(GameMode::Disc, std::vector<Piece>(18, Piece::Bottom));
    MatchState s = noQueen.State();
    s.isCoverMove = true;
    EXPECT_FALSE(noQueen.Restore(s, nullptr)) << "a cover pending on a table without a queen";
}

TEST(MatchTest, AStateWrittenOutAndTakenUpPlaysOnAsTheOriginal) {
    Match original = Fresh(GameMode::Carrom);
    // Leaves a state with something in most places: W(1) credited to side 0, B(3) and B(2) to side
    // 1, and side 1 on turn with the queen waiting for her cover.
    Play(original, {{{W(1), B(3)}}, {{B(2)}}, {{kQ}}});
    ASSERT_TRUE(original.State().isCoverMove);
    std::string error;
    // Goes through text and back, not just through the JSON object, so a value that does not
    // survive being written out is caught too.
    const auto read = MatchState::FromJson(nlohmann::json::parse(original.State().ToJson().dump()), &error);
    ASSERT_TRUE(read) << error;
    // Begun in another mode on purpose: what the copy shares with the original beyond the table
    // must come from Restore.
    Match copy = Fresh(GameMode::Disc);
    ASSERT_TRUE(copy.Restore(*read, &error)) << error;
    EXPECT_EQ(copy.State(), original.State());
    EXPECT_EQ(copy.State().Checksum(), original.State().Checksum());
    EXPECT_EQ(copy.QueenHeld(), kQ) << "the pending cover holds the queen";
    EXPECT_EQ(copy.TrayCount(0), original.TrayCount(0));
    // Side 1 is to play, so neither the empty shot nor the light W(5) covers the queen; the second
    // also adds a credit to side 0.
    for (const std::vector<Shot>& next : {std::vector<Shot>{{}}, std::vector<Shot>{{{W(5)}}}}) {
        // Both continuations start from the same position because each plays on copies.
        Match a = original, b = copy;
        const Match::Resolution ra = Play(a, next), rb = Play(b, next);
        EXPECT_EQ(ra.outcome, rb.outcome);
        EXPECT_EQ(ra.queenBack, rb.queenBack);
        EXPECT_EQ(a.State(), b.State());
    }
}

}  // namespace
