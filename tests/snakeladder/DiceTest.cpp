// The die on the real board: the turn passes by the table, a six throws
// again, all six faces come up, and taps are refused while a throw is under
// way and after the game is won.
#include <array>

#include "backends/audio/Audio.h"
#include "snakeladder/BoardRules.h"
#include "snakeladder/SnakeLadderFixture.h"

// Checks the die in two ways: handing it a result directly, which skips the roll, and tapping it,
// which runs the roll and the walk after it. The tests then read back the tokens, the turn and the
// die's counters. Each opens its board first, because the die, tokens and turn belong to the
// engine that opening creates.
class DiceTest : public SnakeLadderTest {
protected:
    // Gives the one player whose token is walking, 0 for none and -1 for several: with tokens 1, 2
    // and 3 walking, who goes 1, -1, -1.
    int Walking() const {
        int who = 0;
        for (int p = 1; p <= 4; ++p)
            if (Token(p)->moveAllowed) who = who ? -1 : p;
        return who;
    }
    engine::SoundSource* Rattle() const { return die()->GetObject().GetComponent<engine::SoundSource>(); }
};

TEST_F(DiceTest, AResultMovesTheThrowerAndPassesTheTurnByTheTable) {
    const struct {
        const char* name;
        int players, current, result;
        int mover, next;
    } cases[] = {
        {"three players, a six keeps player 2", 3, 2, 6, 2, 2},
        {"three players, a five passes", 3, 2, 5, 2, 3},
        {"four players, 3 by player 4 passes to 1", 4, 4, 3, 4, 1},
        {"four players, a six keeps player 4", 4, 4, 6, 4, 4},
        {"two players, 1 by player 2 passes to 1", 2, 2, 1, 2, 1},
        {"one player always", 1, 1, 2, 1, 1},
    };
    for (const auto& c : cases) {
        OpenBoard(c.players);
        Dice::whosTurn() = c.current;
        die()->ShowDiceResult(c.result);
        // No frame has run since the result was handed over, so ShowDiceResult itself must start
        // the walk and pass the turn.
        EXPECT_EQ(Walking(), c.mover) << c.name;
        EXPECT_EQ(Dice::whosTurn(), c.next) << c.name;
        EXPECT_EQ(die()->steps, -1) << c.name << ": the board took the result";
        EXPECT_EQ(GameControl::diceSideThrown(), c.result) << c.name;
        Frames(1);
        EXPECT_NE(Find("P" + std::to_string(c.next) + "Move"), nullptr) << c.name;
    }
}

TEST_F(DiceTest, TheFaceShownIsTheResultSixIncluded) {
    OpenBoard(2);
    for (int face = 1; face <= snakeladder::kDieFaces; ++face) {
        die()->ShowDiceResult(face);
        EXPECT_EQ(die()->rend->sprite, die()->diceSprites[static_cast<size_t>(face - 1)]) << face;
        ASSERT_TRUE(RunUntil([&] { return !GameControl::AnyTokenWalking(); }));
    }
}

TEST_F(DiceTest, RealRollsShowEveryFaceFromOneToSixAndAnimateFirst) {
    OpenBoard(4, 21);
    std::array<int, 7> seen{};
    int throws = 0;
    while (throws < 90 && !GameControl::gameOver()) {
        const uint64_t before = E().GetTime().physicsStepCount;
        TapDie();
        // The roll tumbles through at least 51 frames before it stops.
        ASSERT_TRUE(RunUntil([&] { return die()->steps != -1 || GameControl::AnyTokenWalking(); }));
        EXPECT_GE(E().GetTime().physicsStepCount - before, 51u);
        ASSERT_TRUE(RunUntil([&] { return !die()->Busy(); }));
        const int face = GameControl::diceSideThrown();
        ASSERT_GE(face, 1);
        ASSERT_LE(face, 6);
        ++seen[static_cast<size_t>(face)];
        ++throws;
    }
    // Ninety throws average 15 per face, so asking for more than 5 leaves room for chance, and the
    // fixed seed makes the run repeatable.
    for (int face = 1; face <= 6; ++face) EXPECT_GT(seen[static_cast<size_t>(face)], 5) << "face " << face;
}

TEST_F(DiceTest, ATapDuringARollOrAWalkIsRefused) {
    OpenBoard(2, 5);
    TapDie();
    EXPECT_EQ(die()->RollsStarted(), 1);
    EXPECT_TRUE(die()->Busy());
    Frames(10);
    TapDie();  // mid-roll
    EXPECT_EQ(die()->RollsStarted(), 1);
    ASSERT_TRUE(RunUntil([&] { return GameControl::AnyTokenWalking(); }));
    TapDie();  // mid-walk
    EXPECT_EQ(die()->RollsStarted(), 1);
    ASSERT_TRUE(RunUntil([&] { return !die()->Busy(); }));
    EXPECT_FALSE(GameControl::AnyTokenWalking());
    // Refused taps rattle too, so the count is compared with a reading taken at rest, not with the
    // number of rolls.
    const int sounds = Rattle()->PlayCount();
    TapDie();
    EXPECT_EQ(die()->RollsStarted(), 2);
    EXPECT_EQ(Rattle()->PlayCount(), sounds + 1);
}

TEST_F(DiceTest, AfterAWinATapPlaysTheSoundAndRollsNothing) {
    OpenBoard(2);
    Place(1, 99);
    die()->ShowDiceResult(4);
    ASSERT_TRUE(RunUntil([] { return GameControl::gameOver(); }));
    Frames(5);
    const int rolls = die()->RollsStarted(), sounds = Rattle()->PlayCount(), turn = Dice::whosTurn();
    TapDie();
    // Two seconds outlast the 51-frame minimum of a roll, so one begun by this tap would have time
    // to show.
    Frames(120);
    EXPECT_EQ(die()->RollsStarted(), rolls);
    EXPECT_EQ(Rattle()->PlayCount(), sounds + 1);
    EXPECT_FALSE(Rattle()->mute);
    gs->isSound = false;  // the rattle follows the switch like every sound
    TapDie();
    // With sound off the play is still counted, because the source is muted and not skipped.
    EXPECT_EQ(Rattle()->PlayCount(), sounds + 2);
    EXPECT_TRUE(Rattle()->mute);
    EXPECT_EQ(Dice::whosTurn(), turn);
    EXPECT_EQ(Token(2)->waypointIndex, 0);
}
