// The board's pure rules: the snakes and ladders, and who moves and who throws next.
#include <gtest/gtest.h>

#include "snakeladder/BoardRules.h"

using namespace snakeladder;

// Pins down the jump lookups and the turn function by table, with no engine and no scene. The
// first test checks a destination and both flags for each listed square, the second applies the
// lookup twice across the whole board, and the third gives PassTurn a player count, a current
// player and a result and reads back who moves and who throws next.
TEST(BoardRules, JumpsTakeATokenFromExactlyTheirLandingSquare) {
    const struct {
        int landing, destination;
        bool ladder, snake;
    } cases[] = {
        {3, 24, true, false},
        {12, 45, true, false},
        {32, 48, true, false},
        {41, 62, true, false},
        {49, 68, true, false},
        {61, 80, true, false},
        {73, 91, true, false},
        {39, 2, false, true},
        {86, 36, false, true},
        {88, 52, false, true},
        {97, 40, false, true},
        // squares beside a jump, its destinations, the start and the finish lead nowhere
        {4, 4, false, false},
        {24, 24, false, false},
        {2, 2, false, false},
        {40, 40, false, false},
        {96, 96, false, false},
        {0, 0, false, false},
        {100, 100, false, false},
    };
    for (const auto& c : cases) {
        // A square without a jump returns itself, not a marker value, so 4 gives 4.
        EXPECT_EQ(JumpDestination(c.landing), c.destination) << "landing " << c.landing;
        EXPECT_EQ(IsLadder(c.landing), c.ladder) << "landing " << c.landing;
        EXPECT_EQ(IsSnake(c.landing), c.snake) << "landing " << c.landing;
    }
}

TEST(BoardRules, NoDestinationIsALandingSquareSoJumpsNeverChain) {
    for (int n = 0; n <= kFinish; ++n) {
        const int to = JumpDestination(n);
        // A second lookup must change nothing: 3 leads to 24 and 24 stays 24. Were a jump to end
        // on 12, the second lookup would give 45 and fail here.
        EXPECT_EQ(JumpDestination(to), to) << n << " -> " << to;
        EXPECT_GE(to, 0);
        EXPECT_LE(to, kFinish);
    }
}

TEST(BoardRules, TurnTable) {
    const struct {
        const char* name;
        int players, current, result;
        int mover, next;
    } cases[] = {
        {"one player throws every time", 1, 1, 3, 1, 1},
        {"one player, a six", 1, 1, 6, 1, 1},
        {"two players pass 1 to 2", 2, 1, 4, 1, 2},
        {"two players pass 2 to 1", 2, 2, 1, 2, 1},
        {"a five passes too", 2, 1, 5, 1, 2},
        {"two players, a six keeps the turn", 2, 2, 6, 2, 2},
        {"three players pass 3 to 1", 3, 3, 2, 3, 1},
        {"three players, a six keeps the turn", 3, 2, 6, 2, 2},
        {"four players pass 4 to 1", 4, 4, 3, 4, 1},
        {"four players pass 2 to 3", 4, 2, 5, 2, 3},
        {"four players, a six keeps the turn", 4, 4, 6, 4, 4},
        {"no players: nobody moves", 0, 1, 3, 0, 1},
        {"five players: nobody moves", 5, 1, 3, 0, 1},
        {"a current player beyond the count moves nobody", 2, 3, 2, 0, 3},
    };
    for (const auto& c : cases) {
        // A mover of 0 means nobody moves, and next then repeats the current player as given: 2
        // players with current 3 yield 0 and 3.
        const TurnOutcome t = PassTurn(c.players, c.current, c.result);
        EXPECT_EQ(t.mover, c.mover) << c.name;
        EXPECT_EQ(t.next, c.next) << c.name;
    }
}
