// A burst spawns its count from the engine's random source, falls, fades and ends.
#include "engine/ui/ParticleBurst.h"
#include "engine/ui/UiTestUtil.h"

using namespace engine;

TEST_F(UiTest, ParticleBurstFliesFallsFadesAndEnds) {
    auto make = [this] {
        auto* b = eng.CreateObject("Burst", canvas)->AddComponent<ParticleBurst>();
        b->count = 50;
        b->lifetime = 1.0f;
        b->colors = {Color::Hex(0xff0000, 0.8f), Color::Hex(0x00ff00, 0.8f)};
        return b;
    };
    eng.GetRandom().Seed(7);
    auto* burst = make();
    EXPECT_FALSE(burst->IsPlaying());
    burst->Play();
    ASSERT_EQ(burst->Particles().size(), 50u);
    auto first = burst->Particles();

    // The same seed gives the same burst.
    eng.GetRandom().Seed(7);
    auto* twin = make();
    twin->Play();
    for (size_t i = 0; i < first.size(); ++i) EXPECT_EQ(twin->Particles()[i].velocity, first[i].velocity);
    twin->Stop();
    EXPECT_FALSE(twin->IsPlaying());

    // Launch speeds spread up to `speed` in every direction.
    float maxSpeed = 0;
    bool up = false, down = false;
    for (auto& p : first) {
        maxSpeed = std::max(maxSpeed, p.velocity.Length());
        up |= p.velocity.y > 0;
        down |= p.velocity.y < 0;
    }
    EXPECT_LE(maxSpeed, burst->speed + 1e-3f);
    EXPECT_TRUE(up && down);

    Frames(30);  // half the lifetime: moving, pulled down, not faded yet
    const auto& mid = burst->Particles();
    ASSERT_EQ(mid.size(), 50u);
    for (size_t i = 0; i < mid.size(); ++i) {
        EXPECT_LT(mid[i].velocity.y, first[i].velocity.y);
        EXPECT_NEAR(mid[i].velocity.x, first[i].velocity.x, 1e-3f);
        EXPECT_FLOAT_EQ(mid[i].color.a, 0.8f);
    }
    Frames(20);  // past the fade start
    for (auto& p : burst->Particles()) {
        EXPECT_LT(p.color.a, 0.8f);
        EXPECT_GT(p.color.a, 0.0f);
    }
    Frames(11);
    EXPECT_FALSE(burst->IsPlaying());
}
