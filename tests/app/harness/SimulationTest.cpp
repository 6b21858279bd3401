// Whole matches played headless by the autoplay player through the real input
// path, with the table's invariants checked after every resolution.
#include <gtest/gtest.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <sstream>

#include "app/harness/Simulation.h"
#include "engine/Handle.h"

namespace {

struct Case {
    GameMode mode;
    bool vsComputer;
    uint64_t seed;
};

}  // namespace

TEST(Simulation, WholeMatchesKeepEveryInvariant) {
    if (getenv("SIM_DEBUG")) spdlog::set_level(spdlog::level::trace);
    const Case cases[] = {
        {GameMode::Disc, false, 1}, {GameMode::Carrom, false, 2}, {GameMode::FreeStyle, false, 3},
        {GameMode::Disc, true, 4},  {GameMode::Carrom, true, 5},  {GameMode::FreeStyle, true, 6},
    };
    for (const Case& c : cases) {
        app::SimulationOptions o;
        o.mode = c.mode;
        o.vsComputer = c.vsComputer;
        o.seed = c.seed;
        app::MatchResult r = app::PlayMatch(o, 1);
        EXPECT_EQ(r.broken, "") << GameModeName(c.mode) << (c.vsComputer ? " vs computer" : " local");
        EXPECT_GE(r.winner, 0) << GameModeName(c.mode);
        EXPECT_GT(r.shots[0], 0);
        EXPECT_GT(r.shots[1], 0);
    }
}

// A match to watch: the computer on both sides plays every rule set to its
// end, both sides shooting and pocketing their own colour. Disc's matches 11
// and 83 of seed 1 came back to the same table for ever (a shot too soft to
// reach its piece answered by another; a drop and the striker after it, the
// piece put back, answered by a shot that moved nothing) until each side
// remembered the tables it had shot from; Carrom's match 48 of seed 2 (each
// side's last piece pinned to a cushion, struck full) until a table met again
// got its piece struck off centre.
TEST(Simulation, TheComputerOnBothSidesPlaysEveryRuleSetToAWinner) {
    struct Case {
        GameMode mode;
        uint64_t seed;
        int match;
    };
    const Case cases[] = {{GameMode::Disc, 1, 1},   {GameMode::Disc, 2, 1},      {GameMode::Carrom, 1, 1},
                          {GameMode::Carrom, 2, 1}, {GameMode::FreeStyle, 1, 1}, {GameMode::FreeStyle, 2, 1},
                          {GameMode::Disc, 1, 11},  {GameMode::Disc, 1, 83},     {GameMode::Carrom, 2, 48}};
    for (const Case& c : cases) {
        app::SimulationOptions o;
        o.mode = c.mode;
        o.demo = true;
        o.seed = c.seed;
        app::MatchResult r = app::PlayMatch(o, c.match);
        const std::string what = std::string(GameModeName(c.mode)) + " seed " + std::to_string(c.seed) +
                                 " match " + std::to_string(c.match);
        EXPECT_EQ(r.broken, "") << what;
        EXPECT_GE(r.winner, 0) << what;
        for (int side : {0, 1}) {
            EXPECT_GT(r.shots[side], 0) << what << ", side " << side;
            EXPECT_GT(r.pocketed[side], 0) << what << ", side " << side;
        }
        EXPECT_EQ(r.computerFallbacks, 0) << what;
    }
}

TEST(Simulation, ASeedReplaysTheSameMatch) {
    app::SimulationOptions o;
    o.mode = GameMode::Carrom;
    o.seed = 9;
    app::MatchResult a = app::PlayMatch(o, 2), b = app::PlayMatch(o, 2);
    EXPECT_EQ(a.winner, b.winner);
    EXPECT_EQ(a.shots[0], b.shots[0]);
    EXPECT_EQ(a.shots[1], b.shots[1]);
    EXPECT_DOUBLE_EQ(a.simSeconds, b.simSeconds);
}

TEST(Simulation, PrintsOneLinePerMatchAndASummary) {
    app::SimulationOptions o;
    o.matches = 2;
    o.mode = GameMode::Disc;
    std::ostringstream out;
    EXPECT_EQ(app::RunSimulation(o, out), 0);
    std::string text = out.str();
    EXPECT_NE(text.find("{\"match\":1,"), std::string::npos) << text;
    EXPECT_NE(text.find("{\"match\":2,"), std::string::npos);
    EXPECT_NE(text.find("\"summary\":true"), std::string::npos);
    EXPECT_NE(text.find("\"breaks\":0"), std::string::npos);
}

TEST(Simulation, KeepGoingPlaysEveryMatchAndTheSummaryCountsWhatWasPlayed) {
    // A shot given a tenth of a second to resolve breaks every match on its first shot.
    struct Case {
        bool keepGoing;
        const char* summary;
    };
    const Case cases[] = {
        {false, "\"matches\":1,\"requested\":3,"},
        {true, "\"matches\":3,\"requested\":3,"},
    };
    for (const Case& c : cases) {
        app::SimulationOptions o;
        o.matches = 3;
        o.maxShotSeconds = 0.1;
        o.keepGoing = c.keepGoing;
        std::ostringstream out;
        EXPECT_EQ(app::RunSimulation(o, out), 1);
        std::string text = out.str();
        EXPECT_NE(text.find(c.summary), std::string::npos) << text;
        EXPECT_NE(text.find(c.keepGoing ? "\"breaks\":3" : "\"breaks\":1"), std::string::npos) << text;
    }
}

// Past the shot limit a match whose shots all resolved and whose pieces kept
// going somewhere is long, not broken: it stops there, without a winner, and
// the summary counts it apart from the faults.
TEST(Simulation, AMatchPastTheShotLimitIsLongNotBroken) {
    app::SimulationOptions o;
    o.matches = 3;
    o.maxShots = 4;
    o.keepGoing = false;  // a long match is no fault: the run goes on
    std::ostringstream out;
    EXPECT_EQ(app::RunSimulation(o, out), 0);
    const std::string text = out.str();
    EXPECT_NE(text.find("\"matches\":3,\"requested\":3,"), std::string::npos) << text;
    EXPECT_NE(text.find("\"long\":3,\"breaks\":0"), std::string::npos) << text;
    for (int m = 1; m <= 3; ++m) {
        app::MatchResult r = app::PlayMatch(o, m);
        EXPECT_TRUE(r.longMatch) << "match " << m;
        EXPECT_EQ(r.broken, "") << "match " << m;
        EXPECT_EQ(r.winner, -1) << "match " << m;
        EXPECT_EQ(r.shots[0] + r.shots[1], o.maxShots + 1) << "stopped at the release past the limit";
    }
}

// Tables met in the last shots before the limit, as digests: a match that
// goes round the same few is stuck, one with a new table often enough is long.
TEST(Simulation, TheLastTablesTellALongMatchFromAStuckOne) {
    auto tables = [](size_t shots, size_t distinct) {
        std::deque<uint64_t> out;
        for (size_t i = 0; i < shots; ++i) out.push_back(1000 + i % distinct);
        return out;
    };
    struct Case {
        const char* name;
        std::deque<uint64_t> recent;
        bool moving;
    };
    const Case cases[] = {
        {.name = "a new table every shot",
         .recent = tables(app::kRecentTables, app::kRecentTables),
         .moving = true},
        {.name = "a miss every other shot", .recent = tables(app::kRecentTables, 50), .moving = true},
        {.name = "one in ten new", .recent = tables(app::kRecentTables, 10), .moving = true},
        {.name = "nine tables round and round", .recent = tables(app::kRecentTables, 9), .moving = false},
        {.name = "two tables answering each other", .recent = tables(app::kRecentTables, 2), .moving = false},
        {.name = "nothing moves", .recent = tables(app::kRecentTables, 1), .moving = false},
        {.name = "too few shots to tell", .recent = tables(4, 1), .moving = true},
    };
    for (const Case& c : cases) EXPECT_EQ(app::PiecesKeptMoving(c.recent), c.moving) << c.name;
}

namespace {

// Matches of the replay test: a handful here, where every match runs under the
// sanitizers; CARROM_REPLAY_MATCHES=300 (in an optimised build) plays enough
// that two drops in one step happen many times over.
int ReplayMatches() {
    const char* env = getenv("CARROM_REPLAY_MATCHES");
    int n = env ? atoi(env) : 0;
    return n >= 4 ? n : 4;
}

// The lines of a run without the wall-clock fields, which no replay repeats.
std::vector<std::string> ReplayLines(const app::SimulationOptions& o) {
    std::ostringstream out;
    app::RunSimulation(o, out);
    std::vector<std::string> lines;
    std::istringstream in(out.str());
    for (std::string line; std::getline(in, line);) {
        for (const char* field : {"\"wall_ms\":", "\"sim_s_per_wall_s\":"}) {
            size_t at = line.find(field);
            if (at == std::string::npos) continue;
            size_t end = line.find_first_of(",}", at);
            line.erase(at, end - at);
        }
        lines.push_back(line);
    }
    return lines;
}

}  // namespace

// A replay is exact: the same seed gives the same matches, down to where every
// piece lies at the end, however the memory of the process is laid out.
TEST(Simulation, MatchesReplayExactlyInOneProcess) {
    struct Run {
        GameMode mode;
        bool vsComputer;
        int matches;
    };
    const int n = ReplayMatches();
    const Run runs[] = {
        {GameMode::Carrom, false, n},
        {GameMode::FreeStyle, false, n / 2},
        {GameMode::Disc, true, n / 4},
        {GameMode::Carrom, true, n / 4},
    };
    for (const Run& run : runs) {
        app::SimulationOptions o;
        o.mode = run.mode;
        o.vsComputer = run.vsComputer;
        o.matches = run.matches;
        o.seed = 1;
        std::vector<std::string> first = ReplayLines(o);
        std::vector<std::string> second = ReplayLines(o);
        ASSERT_EQ(first.size(), static_cast<size_t>(run.matches) + 1) << GameModeName(run.mode);
        for (size_t i = 0; i < first.size(); ++i) EXPECT_EQ(first[i], second[i]) << "line " << i + 1;
        EXPECT_NE(first.front().find("\"table\":\""), std::string::npos) << first.front();
    }
}

// The handle table is the process's: what ran before a match (earlier matches,
// or anything another part of the game made and dropped) leaves its free slots
// in an order of its own. A match must not depend on it. Match 33 of this seed
// once came out with 74 or 43 shots a side after the two shuffles below.
TEST(Simulation, AMatchDoesNotHangOnTheOrderOfFreeHandleSlotsLeftBefore) {
    app::SimulationOptions o;
    o.mode = GameMode::Carrom;
    o.seed = 1;
    std::vector<app::MatchResult> results;
    for (uint32_t shuffle : {1u, 2u}) {
        std::vector<uint32_t> slots;
        for (int i = 0; i < 20000; ++i) slots.push_back(engine::HandleTable::Acquire());
        std::shuffle(slots.begin(), slots.end(), std::mt19937(shuffle));
        for (uint32_t s : slots) engine::HandleTable::Release(s);
        results.push_back(app::PlayMatch(o, 33));
    }
    EXPECT_EQ(results[0].broken, "");
    EXPECT_EQ(results[0].tableChecksum, results[1].tableChecksum);
    EXPECT_EQ(results[0].shots[0], results[1].shots[0]);
    EXPECT_EQ(results[0].shots[1], results[1].shots[1]);
    EXPECT_DOUBLE_EQ(results[0].simSeconds, results[1].simSeconds);
}

// A break found in a long run is looked into alone: the match played from its
// index is the match the run played there, line for line.
TEST(Simulation, OneMatchOfARunReplaysAloneFromItsIndex) {
    const GameMode modes[] = {GameMode::Disc, GameMode::FreeStyle};
    for (GameMode mode : modes) {
        app::SimulationOptions o;
        o.mode = mode;
        o.seed = 4;
        o.matches = 3;
        std::vector<std::string> run = ReplayLines(o);
        o.firstMatch = 3;
        o.matches = 1;
        std::vector<std::string> alone = ReplayLines(o);
        ASSERT_EQ(run.size(), 4u) << GameModeName(mode);
        ASSERT_EQ(alone.size(), 2u) << GameModeName(mode);
        EXPECT_EQ(alone[0], run[2]) << GameModeName(mode);
        EXPECT_NE(alone[1].find("\"matches\":1,\"requested\":1,"), std::string::npos) << alone[1];
    }
}
