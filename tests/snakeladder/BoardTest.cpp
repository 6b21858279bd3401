// The referee on the real board: arrivals, snakes and ladders as jumps, the
// finish and the winner, and a board that plays only the seats in the game.
#include <set>

#include "snakeladder/BoardRules.h"
#include "snakeladder/SnakeLadderFixture.h"

namespace {

struct Move {
    const char* name;
    int start, result;
    int end;      // the waypoint the token rests on afterwards
    bool jumped;  // it got there without walking the last stretch
    bool wins;
};

}  // namespace

class BoardTest : public SnakeLadderTest {};

TEST_F(BoardTest, AMoveEndsOnItsLandingOrJumpsFromIt) {
    const Move cases[] = {
        {"a ladder from 3", 0, 3, 24, true, false},
        {"the snake at 97", 94, 3, 40, true, false},
        {"the long ladder from 12", 8, 4, 45, true, false},
        {"ending on a ladder's top does nothing more", 20, 4, 24, false, false},
        {"ending on a snake's tail does nothing more", 36, 4, 40, false, false},
        {"a plain square", 5, 2, 7, false, false},
        {"exactly onto the finish", 95, 5, 100, false, true},
        {"past the finish ends on it and wins", 98, 6, 100, false, true},
    };
    for (const Move& c : cases) {
        OpenBoard(1);
        Place(1, c.start);
        Frames(1);
        die()->ShowDiceResult(c.result);
        std::set<int> seen;
        ASSERT_TRUE(RunUntil([&] {
            seen.insert(Token(1)->waypointIndex);
            return !Token(1)->moveAllowed || GameControl::gameOver();
        })) << c.name;
        Frames(2);
        EXPECT_TRUE(IsOn(1, c.end)) << c.name;
        if (!c.wins) {
            EXPECT_EQ(GameControl::player1StartWaypoint(), c.end) << c.name;
        }
        if (c.jumped) {
            // It walked to the landing square and was put on the other end, never walking between.
            const int landing = c.start + c.result;
            for (int i : seen) {
                EXPECT_TRUE(i <= landing + 1 || i == c.end + 1) << c.name << ": walked to " << i;
            }
            EXPECT_EQ(Token(1)->waypointIndex, c.end + 1) << c.name;
        }
        EXPECT_EQ(GameControl::gameOver(), c.wins) << c.name;
        engine::Object* winner = E().Find("WhoWinsText");
        EXPECT_EQ(winner != nullptr, c.wins) << c.name;
        EXPECT_EQ(Find("WinnerBanner") != nullptr, c.wins) << c.name << ": the banner follows the text";
        if (c.wins && winner) {
            EXPECT_EQ(WinnerText(), "Player 1 Wins");
        }
    }
}

TEST_F(BoardTest, TheJumpHappensInTheFrameTheLandingIsNoticed) {
    OpenBoard(1);
    die()->ShowDiceResult(3);
    // Walk until the token has reached square 3 and been given square 4 ...
    ASSERT_TRUE(RunUntil([&] { return Token(1)->waypointIndex > 3; }));
    // ... the next frame's referee puts it on 24 at once, and it rests there.
    Frames(1);
    EXPECT_TRUE(IsOn(1, 24));
    EXPECT_FALSE(Token(1)->moveAllowed);
    // Its next move starts from 24.
    die()->ShowDiceResult(2);
    ASSERT_TRUE(RunUntil([&] { return !Token(1)->moveAllowed; }));
    Frames(1);
    EXPECT_TRUE(IsOn(1, 26));
}

TEST_F(BoardTest, TheWinnerIsNamedByItsSeat) {
    for (int p = 1; p <= 4; ++p) {
        OpenBoard(4);
        Dice::whosTurn() = p;
        Place(p, 99);
        Frames(1);
        EXPECT_NE(Find("TapHint"), nullptr) << "the hint shows while the game is on";
        die()->ShowDiceResult(1);
        ASSERT_TRUE(RunUntil([] { return GameControl::gameOver(); })) << p;
        Frames(1);
        EXPECT_EQ(Find("TapHint"), nullptr) << "and goes once a token has won";
        engine::Object* winner = E().Find("WhoWinsText");
        ASSERT_NE(winner, nullptr);
        EXPECT_EQ(WinnerText(), "Player " + std::to_string(p) + " Wins");
        // The text is the referee's own; the banner's buttons keep their labels.
        engine::Object* again = Find("PlayAgain");
        ASSERT_NE(again, nullptr);
        EXPECT_EQ(again->GetComponentInChildren<engine::Text>()->text, "PLAY AGAIN");
    }
}

TEST_F(BoardTest, WithTwoPlayersTheOtherTokensNeverMoveAndTheirIndicatorsStayHidden) {
    OpenBoard(2, 11);
    engine::Object* p3 = Find("P3Move");
    ASSERT_EQ(p3, nullptr);  // hidden from the first frame
    std::set<int> turns;
    for (int throwNo = 0; throwNo < 24 && !GameControl::gameOver(); ++throwNo) {
        TapDie();
        ASSERT_TRUE(RunUntil([&] {
            turns.insert(Dice::whosTurn());
            EXPECT_EQ(Find("P3Move"), nullptr);
            EXPECT_EQ(Find("P4Move"), nullptr);
            return !die()->Busy() || GameControl::gameOver();
        }));
        for (int p : {3, 4}) {
            EXPECT_EQ(Token(p)->waypointIndex, 0) << "player " << p;
            EXPECT_TRUE(IsOn(p, 0));
        }
    }
    EXPECT_EQ(turns, (std::set<int>{1, 2}));
    EXPECT_GT(Token(1)->waypointIndex, 0);
    EXPECT_GT(Token(2)->waypointIndex, 0);
}

TEST_F(BoardTest, APlayerCountOutsideOneToFourPlaysAsTwo) {
    for (int count : {0, -3, 5, 99}) {
        OpenBoard(count, 4);
        EXPECT_EQ(GameControl::nofPlayers(), 2) << count;
        // The game is not stuck: the first throws move players 1 and 2 in turn.
        ASSERT_TRUE(Throw()) << count;
        EXPECT_GT(Token(1)->waypointIndex, 0) << count;
        while (Dice::whosTurn() == 1) ASSERT_TRUE(Throw());  // a six throws again
        ASSERT_TRUE(Throw()) << count;
        EXPECT_GT(Token(2)->waypointIndex, 0) << count;
    }
}
