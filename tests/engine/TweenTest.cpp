// Tweens: the curves, the delay, the exact final value, punches, and targets that go away.
#include <cmath>

#include "EngineTestUtil.h"

using namespace engine;

// The out-expo figures fit 1 - 2^(-10t): 1 - 1/2 at 0.1 and 1 - 1/32 at 0.5. At 1 that formula
// gives only about 0.9990, outside the tolerance, so the curve has to end on 1 itself.
TEST(TweenCurves, ValuesAtAFewRatios) {
    struct Case {
        Ease ease;
        float t, value;
    };
    const Case cases[] = {
        {Ease::OutExpo, 0.0f, 0.0f}, {Ease::OutExpo, 0.1f, 0.5f}, {Ease::OutExpo, 0.5f, 0.96875f},
        {Ease::OutExpo, 1.0f, 1.0f}, {Ease::OutBack, 0.0f, 0.0f}, {Ease::OutBack, 1.0f, 1.0f},
        {Ease::InBack, 0.0f, 0.0f},  {Ease::InBack, 1.0f, 1.0f},  {Ease::Linear, 0.25f, 0.25f},
        {Ease::Punch, 0.0f, 0.0f},   {Ease::Punch, 1.0f, 0.0f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(Evaluate(c.ease, c.t), c.value, 1e-4f) << static_cast<int>(c.ease) << " at " << c.t;
    // Back curves overshoot: out-back passes 1 on its way, in-back dips below 0 first.
    EXPECT_GT(Evaluate(Ease::OutBack, 0.7f), 1.0f);
    EXPECT_LT(Evaluate(Ease::InBack, 0.3f), 0.0f);
    EXPECT_GT(Evaluate(Ease::Punch, 0.15f), 0.5f) << "a punch swells at once";
}

// The delay and the move take half a second each. The checks fall at 0.45 s, still waiting, at
// 0.75 s, about half way from 2 to 10, and at 1.05 s, just past the end.
TEST_F(EngineTest, DelayWritesNothingAndTheStartIsReadWhenItRuns) {
    Object* o = eng.CreateObject("o");
    Tweens().MoveLocal(o, {10, 0, 0}, 0.5f).SetDelay(0.5f).SetEase(Ease::Linear);
    o->SetLocalPosition({2, 0, 0});  // moved by code during the delay
    eng.RunSeconds(0.45);
    EXPECT_EQ(o->LocalPosition(), (Vector3{2, 0, 0})) << "nothing is written during the delay";
    eng.RunSeconds(0.3);
    EXPECT_GT(o->LocalPosition().x, 2.0f);
    EXPECT_LT(o->LocalPosition().x, 10.0f);
    eng.RunSeconds(0.3);
    EXPECT_EQ(o->LocalPosition(), (Vector3{10, 0, 0})) << "the last update writes the exact target";
}

TEST_F(EngineTest, CompletionAndUpdateCallbacks) {
    Object* o = eng.CreateObject("o");
    int completed = 0;
    std::vector<float> values;
    // Two tweens run on one object at the same time, and both end well within the half second
    // below. Each must report its completion once and then leave the list by itself.
    Tweens().Value(o, 0, 1, 0.2f).OnUpdate([&](float v) { values.push_back(v); }).OnComplete([&] {
        ++completed;
    });
    Tweens().Scale(o, {2, 2, 2}, 0.1f).OnComplete([&] { ++completed; });
    eng.RunSeconds(0.5);
    EXPECT_EQ(completed, 2);
    ASSERT_FALSE(values.empty());
    EXPECT_FLOAT_EQ(values.back(), 1.0f);
    EXPECT_TRUE(std::is_sorted(values.begin(), values.end()));
    EXPECT_EQ(o->LocalScale(), (Vector3{2, 2, 2}));
    EXPECT_EQ(Tweens().Count(), 0u);
}

TEST_F(EngineTest, PunchEndsWhereItStarted) {
    Object* o = eng.CreateObject("o");
    o->SetLocalScale({0.9f, 0.9f, 0.9f});
    float peak = 0;
    // The amount is laid on top of the starting scale: a curve value of 0.5 gives 0.9 + 0.5 * 1.5
    // = 1.65, already above the peak asked for.
    Tweens().PunchScale(o, {1.5f, 1.5f, 1.5f}, 0.3f).OnUpdateVector([&](Vector3 s) {
        peak = std::max(peak, s.x);
    });
    eng.RunSeconds(0.5);
    EXPECT_GT(peak, 1.5f);
    EXPECT_EQ(o->LocalScale(), (Vector3{0.9f, 0.9f, 0.9f}));
}

TEST_F(EngineTest, TweenOfADestroyedTargetIsDroppedSilently) {
    Object* o = eng.CreateObject("o");
    int calls = 0;
    Tweens().Move(o, {5, 5, 0}, 0.5f).OnComplete([&] { ++calls; }).OnUpdateVector([&](Vector3) { ++calls; });
    o->Destroy();
    // Removes the object without running a frame, so the tween's first update already finds its
    // target gone. It must then leave the list without calling either callback.
    eng.FlushDestroyed();  // the end of this frame: the object is gone
    eng.RunSeconds(1.0);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(Tweens().Count(), 0u);
}

TEST_F(EngineTest, WorldMoveThroughAScaledTurnedParent) {
    Object* parent = eng.CreateObject("parent");
    parent->SetLocalScale({0.5f, 0.5f, 1});
    parent->SetLocalAngle(90);
    Object* child = eng.CreateObject("child", parent);
    // The target is in world units. Under this parent (1,2) is local (4,-2): turned back a quarter
    // it is (2,-1), then divided by 0.5.
    Tweens().Move(child, {1, 2, 0}, 0.1f);
    eng.RunSeconds(0.3);
    EXPECT_NEAR(child->Position().x, 1.0f, 1e-5f);
    EXPECT_NEAR(child->Position().y, 2.0f, 1e-5f);
}
