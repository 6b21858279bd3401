// The board as a Markov chain: where a throw ends, the exact law of the
// throws a single token needs, checked two ways against each other and on
// squares where the answer can be worked out by hand, and the law of a whole
// game of several players against games played by the rules.
#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <random>
#include <vector>

#include "snakeladder/BoardChain.h"
#include "snakeladder/BoardRules.h"

using namespace snakeladder;

TEST(BoardChain, AThrowEndsOnTheLandingItsJumpOrTheFinish) {
    const struct {
        const char* name;
        int from, result, end;
    } cases[] = {
        {"first throw up the ladder at 3", 0, 3, 24},
        {"onto the snake at 97", 94, 3, 40},
        {"a plain square", 5, 2, 7},
        {"onto a ladder's top", 20, 4, 24},
        {"exactly the finish", 95, 5, 100},
        {"past the finish ends on it", 98, 6, 100},
        {"from 99 anything finishes", 99, 1, 100},
    };
    for (const auto& c : cases) EXPECT_EQ(MoveEnd(c.from, c.result), c.end) << c.name;
}

TEST(BoardChain, TheSolvedMeanIsTheMeanOfTheSteppedDistribution) {
    for (int start : {0, 1, 40, 80, 94}) {
        const ThrowsToFinish law = SolveThrowsToFinish(start);
        const double total = std::accumulate(law.probability.begin(), law.probability.end(), 0.0);
        double mean = 0;
        for (size_t k = 0; k < law.probability.size(); ++k)
            mean += static_cast<double>(k) * law.probability[k];
        EXPECT_NEAR(total, 1.0, 1e-9) << "from " << start;
        EXPECT_NEAR(mean, law.mean, 1e-6) << "from " << start;
        EXPECT_GT(law.variance, 0) << "from " << start;
        // The median splits the law: at least half up to it, less than half before it.
        double upTo = 0, before = 0;
        for (int k = 0; k <= law.median; ++k) upTo += law.probability[static_cast<size_t>(k)];
        before = upTo - law.probability[static_cast<size_t>(law.median)];
        EXPECT_GE(upTo, 0.5) << "from " << start;
        EXPECT_LT(before, 0.5) << "from " << start;
    }
}

TEST(BoardChain, SquaresWorkedOutByHand) {
    // From 99 or 96 every face finishes (no exact throw is needed, 97 is out of reach from 99).
    const ThrowsToFinish from99 = SolveThrowsToFinish(99);
    EXPECT_NEAR(from99.mean, 1.0, 1e-9);
    EXPECT_EQ(from99.median, 1);
    EXPECT_NEAR(from99.variance, 0.0, 1e-9);
    // From 98: 1 lands on 99 (one more throw), everything else finishes: 1 + 1/6.
    EXPECT_NEAR(SolveThrowsToFinish(98).mean, 7.0 / 6.0, 1e-9);
    // The finish itself needs nothing.
    EXPECT_EQ(SolveThrowsToFinish(kFinish).mean, 0.0);
    // A start square and the top of the ladder it leads to are the same after the first throw:
    // E(0) = 1 + (E(1) + E(2) + E(24) + E(4) + E(5) + E(6)) / 6.
    double sum = 0;
    for (int face = 1; face <= kDieFaces; ++face) sum += SolveThrowsToFinish(MoveEnd(0, face)).mean;
    EXPECT_NEAR(SolveThrowsToFinish(0).mean, 1 + sum / kDieFaces, 1e-6);
}

TEST(BoardChain, AOnePlayerGameIsASingleToken) {
    const WinnerLaw alone = SolveWinner(1);
    ASSERT_EQ(alone.winShare.size(), 1u);
    EXPECT_NEAR(alone.winShare[0], 1.0, 1e-9);
    EXPECT_NEAR(alone.winnerThrowsMean, SolveThrowsToFinish().mean, 1e-6);
    EXPECT_TRUE(SolveWinner(0).winShare.empty());
    EXPECT_TRUE(SolveWinner(5).winShare.empty());
}

// The law of a whole game against games played out by the pure rules with a
// seeded die: wins by seat and the winner's throws, within four standard errors.
TEST(BoardChain, TheWinnerLawMatchesGamesPlayedByTheRules) {
    constexpr int kGames = 40000;
    for (int players = 2; players <= kMaxPlayers; ++players) {
        std::mt19937_64 die(static_cast<uint64_t>(players) * 7919);
        std::uniform_int_distribution<int> face(1, kDieFaces);
        std::vector<int> wins(static_cast<size_t>(players), 0);
        double sum = 0, squares = 0;
        for (int g = 0; g < kGames; ++g) {
            std::vector<int> at(static_cast<size_t>(players), 0), throws(static_cast<size_t>(players), 0);
            int turn = 1;
            while (true) {
                const int result = face(die);
                const TurnOutcome next = PassTurn(players, turn, result);
                int& square = at[static_cast<size_t>(next.mover - 1)];
                ++throws[static_cast<size_t>(next.mover - 1)];
                square = MoveEnd(square, result);
                if (square == kFinish) {
                    const double t = throws[static_cast<size_t>(next.mover - 1)];
                    ++wins[static_cast<size_t>(next.mover - 1)];
                    sum += t;
                    squares += t * t;
                    break;
                }
                turn = next.next;
            }
        }
        const WinnerLaw law = SolveWinner(players);
        ASSERT_EQ(law.winShare.size(), static_cast<size_t>(players));
        double total = 0;
        for (int i = 0; i < players; ++i) {
            const double p = law.winShare[static_cast<size_t>(i)];
            total += p;
            const double se = std::sqrt(p * (1 - p) / kGames);
            EXPECT_NEAR(static_cast<double>(wins[static_cast<size_t>(i)]) / kGames, p, 4 * se)
                << players << " players, seat " << i + 1;
            // The first to throw has the edge.
            if (i > 0) {
                EXPECT_LT(p, law.winShare[static_cast<size_t>(i - 1)]) << players << " players";
            }
        }
        EXPECT_NEAR(total, 1.0, 1e-9) << players << " players";
        const double mean = sum / kGames, se = std::sqrt((squares / kGames - mean * mean) / kGames);
        EXPECT_NEAR(mean, law.winnerThrowsMean, 4 * se) << players << " players";
        EXPECT_LT(law.winnerThrowsMean, SolveWinner(players - 1).winnerThrowsMean) << players << " players";
    }
}
