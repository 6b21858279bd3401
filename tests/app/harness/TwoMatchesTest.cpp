// Two matches in one process, each in an engine of its own, stepped in turn
// in one thread: neither sees the other's global state, random source, tweens
// or table, and each ends exactly as it ends when played alone.
#include <gtest/gtest.h>

#include <vector>

#include "app/harness/Simulation.h"
#include "app_state/GS.h"
#include "carrom/BoardScript.h"
#include "computer/Computer.h"
#include "engine/Current.h"
#include "engine/Engine.h"
#include "engine/Object.h"

namespace {

app::SimulationOptions Options(GameMode mode, bool vsComputer, uint64_t seed) {
    app::SimulationOptions o;
    o.mode = mode;
    o.vsComputer = vsComputer;
    o.seed = seed;
    return o;
}

void ExpectSameMatch(const app::MatchResult& got, const app::MatchResult& alone, const char* name) {
    EXPECT_EQ(got.broken, "") << name;
    EXPECT_EQ(got.winner, alone.winner) << name;
    EXPECT_EQ(got.shots[0], alone.shots[0]) << name;
    EXPECT_EQ(got.shots[1], alone.shots[1]) << name;
    EXPECT_EQ(got.pocketed[0], alone.pocketed[0]) << name;
    EXPECT_EQ(got.pocketed[1], alone.pocketed[1]) << name;
    EXPECT_EQ(got.fouls[0], alone.fouls[0]) << name;
    EXPECT_EQ(got.fouls[1], alone.fouls[1]) << name;
    EXPECT_EQ(got.queen, alone.queen) << name;
    EXPECT_EQ(got.computerFallbacks, alone.computerFallbacks) << name;
    EXPECT_EQ(got.simSeconds, alone.simSeconds) << name;
    EXPECT_EQ(got.tableChecksum, alone.tableChecksum) << name;
}

}  // namespace

// Two different matches stepped frame by frame in turn (the second one made
// last, so it is what an unscoped caller would reach) each end as alone: a
// shot, a random draw, a tween or a turn flag of one never reaches the other.
TEST(TwoMatches, SteppedInTurnEachEndsAsItDoesAlone) {
    struct Case {
        const char* name;
        app::SimulationOptions first, second;
        int secondStepsPerTurn;  // the two need not keep in step
    };
    const Case cases[] = {
        {.name = "Carrom against the computer beside FreeStyle between two",
         .first = Options(GameMode::Carrom, true, 3),
         .second = Options(GameMode::FreeStyle, false, 4),
         .secondStepsPerTurn = 1},
        {.name = "two Disc matches of one seed, the second twice as fast",
         .first = Options(GameMode::Disc, true, 5),
         .second = Options(GameMode::Disc, true, 5),
         .secondStepsPerTurn = 2},
    };
    for (const Case& c : cases) {
        const app::MatchResult firstAlone = app::PlayMatch(c.first, 1);
        const app::MatchResult secondAlone = app::PlayMatch(c.second, 1);
        ASSERT_EQ(firstAlone.broken, "") << c.name;
        ASSERT_EQ(secondAlone.broken, "") << c.name;

        app::MatchRun first(c.first, 1);
        app::MatchRun second(c.second, 1);
        ASSERT_NE(&first.Board(), &second.Board());
        bool firstGoes = true, secondGoes = true;
        while (firstGoes || secondGoes) {
            if (firstGoes) firstGoes = first.Step();
            for (int i = 0; i < c.secondStepsPerTurn && secondGoes; ++i) secondGoes = second.Step();
        }
        ExpectSameMatch(first.Result(), firstAlone, c.name);
        ExpectSameMatch(second.Result(), secondAlone, c.name);
    }
}

// The same match in two engines, side by side: a setting, random draws, a
// tween and a whole shot in the first leave the second's as they were.
TEST(TwoMatches, WhatOneDoesLeavesTheOthersStateAlone) {
    const app::SimulationOptions o = Options(GameMode::Carrom, false, 7);
    app::MatchRun a(o, 1), b(o, 1);
    engine::Engine& ea = a.GetEngine();
    engine::Engine& eb = b.GetEngine();

    // Each engine reaches its own one-of-a-kind components, inside its scope and by name.
    GS* gsA = engine::Current<GS>::In(ea);
    GS* gsB = engine::Current<GS>::In(eb);
    ASSERT_TRUE(gsA && gsB);
    ASSERT_NE(gsA, gsB);
    {
        engine::Engine::Scope scope(ea);
        EXPECT_EQ(GS::Inst(), gsA);
        EXPECT_EQ(BoardScript::Inst(), &a.Board());
        EXPECT_EQ(&engine::Tweens(), &ea.Tweens());
    }
    {
        engine::Engine::Scope scope(eb);
        EXPECT_EQ(GS::Inst(), gsB);
        EXPECT_EQ(BoardScript::Inst(), &b.Board());
    }

    // A setting and a skin chosen in the first.
    const int tokanB = gsB->TokanIndex;
    const bool soundB = gsB->isSound;
    const GameMode modeB = gsB->Mode;
    {
        engine::Engine::Scope scope(ea);
        GS::Inst()->TokanIndex = tokanB + 1;
        GS::Inst()->isSound = !soundB;
        GS::Inst()->Mode = GameMode::FreeStyle;
    }
    EXPECT_EQ(gsB->TokanIndex, tokanB);
    EXPECT_EQ(gsB->isSound, soundB);
    EXPECT_EQ(gsB->Mode, modeB);
    gsA->TokanIndex = tokanB;
    gsA->isSound = soundB;
    gsA->Mode = modeB;

    // Random draws in the first do not move the second's sequence: both seeded
    // alike, the second then draws what the first drew.
    std::vector<int> drawnA, drawnB;
    {
        engine::Engine::Scope scope(ea);
        for (int i = 0; i < 8; ++i) drawnA.push_back(engine::Rng().Range(0, 1000000));
    }
    {
        engine::Engine::Scope scope(eb);
        for (int i = 0; i < 8; ++i) drawnB.push_back(engine::Rng().Range(0, 1000000));
    }
    EXPECT_EQ(drawnA, drawnB);

    // A tween started in the first is the first's only.
    const size_t tweensB = eb.Tweens().Count();
    {
        engine::Engine::Scope scope(ea);
        engine::Object* mover = ea.CreateObject("TweenProbe");
        engine::Tweens().Move(mover, engine::Vector3(1, 2, 0), 0.5f);
    }
    EXPECT_EQ(eb.Tweens().Count(), tweensB);
    EXPECT_EQ(ea.Tweens().Count(), tweensB + 1);

    // The first plays its opening shot to its resolution; the second stands still.
    auto checksum = [](app::MatchRun& run) {
        engine::Engine::Scope scope(run.GetEngine());
        return app::TableChecksum();
    };
    const uint64_t tableB = checksum(b);
    const double timeB = eb.GetTime().time;
    const int turnB = b.Board().First_Turn;
    while (a.Board().shotsResolved == 0 && a.Step()) {
    }
    ASSERT_EQ(a.Board().shotsResolved, 1);
    EXPECT_NE(checksum(a), tableB);
    EXPECT_EQ(checksum(b), tableB);
    EXPECT_EQ(eb.GetTime().time, timeB);
    EXPECT_EQ(b.Board().First_Turn, turnB);
    EXPECT_EQ(b.Board().shotsResolved, 0);
}
