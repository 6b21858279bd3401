// A table waiting for the player's shot asks for no frames, so the window can
// sleep; a shot in flight asks for every frame until everything rests.
#include "backends/render/WindowLoop.h"
#include "carrom/PlayingFixture.h"

namespace {
// Anything due sooner than this keeps the window drawing at the display's rate.
constexpr double kFrameInterval = 1.0 / 60.0;
}  // namespace

TEST_F(PlayingTest, AWaitingTableSleepsAndAShotInFlightDrawsEveryFrame) {
    Open(GameMode::Disc, /*vsComputer=*/true, /*seed=*/4);
    ASSERT_TRUE(WaitForPlayerTurn());
    engine::Object* glow = striker()->turnGlow;
    ASSERT_NE(glow, nullptr);
    ASSERT_TRUE(glow->ActiveInHierarchy());
    auto* pulse = glow->GetComponent<scenes::Pulse>();
    ASSERT_NE(pulse, nullptr);

    EXPECT_EQ(E().SecondsUntilWork(), 0) << "the ready glow breathes as the turn starts";
    Seconds(pulse->settleAfter + pulse->period);
    EXPECT_GT(E().SecondsUntilWork(), kFrameInterval) << "a waiting table has nothing to draw";
    EXPECT_NEAR(glow->LocalScale().x, pulse->BaseScale().x, 1e-5f) << "the glow rests at its own size";
    EXPECT_TRUE(glow->ActiveInHierarchy()) << "and stays shown";

    Pull({0.2f, 1}, 1.2f);
    ASSERT_TRUE(bs->isAddedForce);
    int frames = 0, idleFrames = 0;
    while (bs->isAddedForce || bs->AnythingMoving()) {
        if (E().SecondsUntilWork() > kFrameInterval) ++idleFrames;
        Frames(1);
        ASSERT_LT(++frames, 60 * 20) << "the shot never came to rest";
    }
    EXPECT_EQ(idleFrames, 0) << "no frame of a moving shot may be skipped";
}

TEST_F(PlayingTest, TheGlowBreathesAgainEachTimeItIsShown) {
    Open(GameMode::Disc, /*vsComputer=*/false, /*seed=*/2);
    ASSERT_TRUE(WaitForPlayerTurn());
    engine::Object* glow = striker()->turnGlow;
    auto* pulse = glow->GetComponent<scenes::Pulse>();
    Seconds(pulse->settleAfter + pulse->period);
    EXPECT_FALSE(pulse->WantsFrames());
    glow->SetActive(false);
    glow->SetActive(true);
    EXPECT_TRUE(pulse->WantsFrames());
}
