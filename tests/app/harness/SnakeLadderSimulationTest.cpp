// Whole Snake & Ladder games tapped through the real input path, with the
// board's invariants checked after every throw, and the measured throws of a
// lone token against the exact expectation of the board's chain.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "app/harness/SnakeLadderSimulation.h"
#include "snakeladder/BoardChain.h"

TEST(SnakeLadderSimulation, WholeGamesOfEveryPlayerCountKeepEveryInvariant) {
    for (int players = 1; players <= 4; ++players) {
        for (int game = 1; game <= 3; ++game) {
            app::SnakeLadderOptions o;
            o.players = players;
            o.seed = 40 + static_cast<uint64_t>(players);
            const app::SnakeLadderResult r = app::PlaySnakeLadderGame(o, game);
            EXPECT_EQ(r.broken, "") << players << " players, game " << game;
            EXPECT_GE(r.winner, 1) << players << " players";
            EXPECT_LE(r.winner, players);
            ASSERT_EQ(r.throws.size(), static_cast<size_t>(players));
            // The turn went round: everybody threw.
            for (int t : r.throws) EXPECT_GT(t, 0) << players << " players";
        }
    }
}

TEST(SnakeLadderSimulation, ASeedReplaysTheSameGame) {
    app::SnakeLadderOptions o;
    o.players = 3;
    o.seed = 9;
    const app::SnakeLadderResult a = app::PlaySnakeLadderGame(o, 2), b = app::PlaySnakeLadderGame(o, 2);
    EXPECT_EQ(a.winner, b.winner);
    EXPECT_EQ(a.throws, b.throws);
    EXPECT_EQ(a.ladders, b.ladders);
    EXPECT_EQ(a.snakes, b.snakes);
    EXPECT_DOUBLE_EQ(a.simSeconds, b.simSeconds);
}

TEST(SnakeLadderSimulation, ALoneTokenNeedsTheChainsNumberOfThrows) {
    // Seeded, so this replays exactly; 4 standard errors leaves room for an unlucky seed
    // while a die that never shows a face, or a jump applied wrongly, moves the mean by far more.
    constexpr int kGames = 100;
    const snakeladder::ThrowsToFinish chain = snakeladder::SolveThrowsToFinish();
    app::SnakeLadderOptions o;
    o.players = 1;
    o.seed = 12;
    o.tapWhileBusy = false;
    double sum = 0;
    for (int g = 1; g <= kGames; ++g) {
        const app::SnakeLadderResult r = app::PlaySnakeLadderGame(o, g);
        ASSERT_EQ(r.broken, "") << "game " << g;
        sum += r.throws[0];
    }
    const double mean = sum / kGames, se = std::sqrt(chain.variance / kGames);
    EXPECT_NEAR(mean, chain.mean, 4 * se) << "chain " << chain.mean << ", measured " << mean;
}

TEST(SnakeLadderSimulation, PrintsOneLinePerGameAndASummary) {
    app::SnakeLadderOptions o;
    o.games = 2;
    o.players = 4;
    o.seed = 3;
    std::ostringstream out;
    EXPECT_EQ(app::RunSnakeLadderSimulation(o, out), 0);
    const std::string text = out.str();
    EXPECT_NE(text.find("{\"game\":1,\"players\":4,\"seed\":3,\"winner\":"), std::string::npos) << text;
    EXPECT_NE(text.find("{\"game\":2,"), std::string::npos) << text;
    EXPECT_NE(text.find("\"throws\":["), std::string::npos);
    EXPECT_NE(text.find("{\"summary\":true,\"games\":2,"), std::string::npos) << text;
    EXPECT_NE(text.find("\"breaks\":0"), std::string::npos) << text;
    EXPECT_NE(text.find("\"games_per_wall_s\":"), std::string::npos) << text;
}

TEST(SnakeLadderSimulation, OneGameOfARunReplaysAloneFromItsIndex) {
    auto lines = [](const app::SnakeLadderOptions& o) {
        std::ostringstream out;
        app::RunSnakeLadderSimulation(o, out);
        std::vector<std::string> kept;
        std::istringstream in(out.str());
        for (std::string line; std::getline(in, line);)
            kept.push_back(line.substr(0, line.find("\"wall_ms\"")));  // the wall clock is no replay's
        return kept;
    };
    app::SnakeLadderOptions o;
    o.games = 3;
    o.players = 3;
    o.seed = 5;
    std::vector<std::string> run = lines(o);
    o.firstGame = 3;
    o.games = 1;
    std::vector<std::string> alone = lines(o);
    ASSERT_EQ(run.size(), 4u);
    ASSERT_EQ(alone.size(), 2u);
    EXPECT_EQ(alone[0], run[2]);
    EXPECT_NE(alone[0].find("{\"game\":3,"), std::string::npos) << alone[0];
}
