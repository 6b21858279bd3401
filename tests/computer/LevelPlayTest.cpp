// A planning level at the table: it plans on copies inside the Normal
// computer's pause, then places, aims and releases as a player does, with an
// error of its own hand; the Normal level never asks for a copy. The copies
// here are scripted (one line from one spot pockets a piece, every other
// changes nothing), so the plan is known and the shot can be checked against it.
#include <cmath>
#include <optional>

#include "../carrom/PlayingFixture.h"
#include "carrom/RuleNumbers.h"
#include "carrom/Striker.h"
#include "computer/Computer.h"
#include "computer/ShotPlanner.h"
#include "engine/ui/Slider.h"

using engine::Vector2;

namespace {

struct CopyLog {
    int simulators = 0;  // made, one a turn
    int plays = 0;
    std::optional<planner::PlannedShot> first;  // the first shot played on a copy

    // The first line tried pots a piece (played again within a degree of it); no other does.
    bool Pots(const planner::PlannedShot& s) const {
        return first && s.slider == first->slider &&
               Vector2::Dot(s.direction, first->direction) > std::cos(0.0175f);
    }
};

class ScriptedCopies : public planner::ShotSimulator {
public:
    ScriptedCopies(BoardScript& board, int side, CopyLog& log) : m_board(board), m_side(side), m_log(log) {}
    planner::SimOutcome Play(const planner::PlannedShot& s) override {
        ++m_log.plays;
        planner::SimOutcome o;
        if (!m_log.first) m_log.first = s;
        if (m_log.Pots(s)) o.dropped = {m_side == 0 ? planner::Kind::Bottom : planner::Kind::Top};
        return o;
    }
    Vector2 StrikerSpot(int side, float slider) const override {
        const engine::Object* anchor = side == 0 ? m_board.BottomStrikerParent : m_board.TopStrikerParent;
        return anchor->LocalToWorld().Apply({slider * rules::kBaselineSpan, 0});
    }
    bool CanPlace(int, float) const override { return true; }

private:
    BoardScript& m_board;
    int m_side;
    CopyLog& m_log;
};

}  // namespace

class LevelPlayTest : public PlayingTest {
protected:
    CopyLog log;

    // A match against the computer at `level`, its copies scripted, up to the computer's release.
    void PlayTopTurn(ComputerLevel level, uint64_t seed) {
        Open(GameMode::Disc, true, seed, [level](GS& g) { g.computerLevel = level; });
        Computer* robo = Computer::Inst();
        ASSERT_NE(robo, nullptr);
        EXPECT_EQ(robo->levels[1], level);
        robo->simulatorFor = [this](int side) {
            ++log.simulators;
            return std::make_unique<ScriptedCopies>(*bs, side, log);
        };
        ASSERT_TRUE(WaitForPlayerTurn());
        ASSERT_NO_FATAL_FAILURE(GiveTurnTo(1));
        ASSERT_TRUE(RunUntil([&] { return bs->isAddedForce; }, 10)) << "the computer never shot";
    }
};

TEST_F(LevelPlayTest, APlanningLevelShootsItsPlanThroughThePlayersReleaseWithinItsHandsError) {
    struct Case {
        ComputerLevel level;
        float degrees, strength;  // the hand's bound
    };
    for (const Case& c : {Case{ComputerLevel::Hard, 0.5f, 0.03f}, Case{ComputerLevel::Easy, 24.0f, 0.25f}})
        for (uint64_t seed : {3u, 8u}) {
            SCOPED_TRACE(testing::Message() << ComputerLevelName(c.level) << ", seed " << seed);
            log = {};
            ASSERT_NO_FATAL_FAILURE(PlayTopTurn(c.level, seed));
            const planner::PlannedShot plan = Computer::Inst()->lastPlanned;
            EXPECT_TRUE(log.Pots(plan)) << "it plans the one line that pots";
            EXPECT_EQ(log.simulators, 1);
            EXPECT_EQ(Computer::Inst()->copiedShots, log.plays);
            EXPECT_EQ(Computer::Inst()->plannedTurns, 1);
            EXPECT_EQ(bs->topSlider->Value(), plan.slider) << "placed where it planned";
            // Released as a player's shot: a speed from the strength, along the aim.
            const Vector2 v = striker()->rb->Velocity();
            const Vector2 planned = plan.direction;
            const float off = std::acos(std::clamp(Vector2::Dot(v.Normalized(), planned), -1.0f, 1.0f));
            EXPECT_LE(off * 180 / 3.14159265f, c.degrees + 0.01f);
            const float plannedSpeed =
                engine::LerpUnclamped(bs->multiplier[0], bs->multiplier[1], plan.strength);
            const float lowest =
                engine::LerpUnclamped(bs->multiplier[0], bs->multiplier[1],
                                      std::max(plan.strength * (1 - c.strength), planner::kMinStrength));
            const float highest =
                engine::LerpUnclamped(bs->multiplier[0], bs->multiplier[1],
                                      std::min(plan.strength * (1 + c.strength), planner::kMaxStrength));
            EXPECT_GE(v.Length(), lowest * 0.999f) << "planned " << plannedSpeed;
            EXPECT_LE(v.Length(), highest * 1.001f) << "planned " << plannedSpeed;
        }
}

TEST_F(LevelPlayTest, NormalNeverPlaysOnACopyAndKeepsItsOwnShot) {
    ASSERT_NO_FATAL_FAILURE(PlayTopTurn(ComputerLevel::Normal, 3));
    EXPECT_EQ(log.simulators, 0);
    EXPECT_EQ(Computer::Inst()->plannedTurns, 0);
    EXPECT_EQ(Computer::Inst()->shotsTaken, 1) << "the Normal computer's shot";
}
