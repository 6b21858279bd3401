// The table's rules of motion on top of the physics: heavy pieces, the speed
// cap, the stop thresholds, contact sounds and the at-rest test.
#include "PlayingFixture.h"

using engine::Vector2;

namespace {
// The length of the velocity, so the checks do not depend on the direction of travel.
float Speed(Tokan* t) {
    return t->rg->Velocity().Length();
}
}  // namespace

// Each test starts on the player's turn with two pieces lying apart and nothing else to hit or
// wait for. A shot is resolved when everything is at rest, so a stray moving piece would upset the
// tests that expect one stop to end it.
class MotionTest : public PlayingTest {
protected:
    void SetUp() override {
        Open(GameMode::Carrom, false, 5);
        ASSERT_TRUE(WaitForPlayerTurn());
        ClearTableExcept({"Black1", "Black2"});
        Place(Piece("Black1"), BoardCentre() + Vector2{-1.0f, 0.5f});
        Place(Piece("Black2"), BoardCentre() + Vector2{1.0f, 0.5f});
        Frames(2);
    }
    // A shot in progress, as after a release, without moving the striker.
    void BeginShot() {
        bs->isAddedForce = true;  // a shot in motion, as after a release
        bs->table().BeginShot();
        striker()->Collider()->SetIsTrigger(false);
    }
};

TEST_F(MotionTest, StrikerKeepsAFifthAfterHittingAPieceThatNeverStopped) {
    Tokan* heavy = Piece("Black1");
    Tokan* light = Piece("Black2");
    // Light is what a piece becomes once it has stopped during a shot, so this one stands for a
    // piece that has already come to rest.
    light->rg->SetMass(Tokan::kLightMass);
    struct Case {
        engine::Object* other;
        float keeps;
    };
    const Case cases[] = {
        {&heavy->GetObject(), 0.2f}, {&light->GetObject(), 1.0f}, {E().Find("BorderTop"), 1.0f}};
    for (const Case& c : cases) {
        // Speed 10, as 6 and 8 are the legs of a 6-8-10 triangle. It is set again for each case
        // because the heavy piece cuts it to 2.
        striker()->rb->SetVelocity({6, 8});
        // The collision is made by hand and passed straight to the handler, so no physics step
        // adds its own bounce or drag to the result.
        engine::Collision2D hit;
        hit.gameObject = c.other;
        striker()->OnCollisionEnter2D(hit);
        EXPECT_NEAR(striker()->rb->Velocity().Length(), 10 * c.keeps, 1e-3f) << c.other->name;
    }
}

TEST_F(MotionTest, FastPieceLosesATenthPerStepDownToTheCap) {
    BeginShot();
    Tokan* p = Piece("Black1");
    Place(p, BoardCentre());
    p->rg->SetVelocity({0, 50});
    // Frames of 0.001 s are much shorter than the physics step of 0.02 s, so the loop ends right
    // after the first step; a second one would lower the speed again.
    const uint64_t steps = E().GetTime().physicsStepCount;
    while (E().GetTime().physicsStepCount == steps) E().Frame(0.001);  // exactly one step
    // The cap first (50 -> 45), then the physics step's drag 3: 45 / (1 + 0.02 * 3).
    EXPECT_NEAR(Speed(p), 45.0f / 1.06f, 0.05f);
    EXPECT_TRUE(p->isMove());
}

TEST_F(MotionTest, SlowPieceStopsDeadAndTurnsLightDuringAShot) {
    BeginShot();
    Tokan* p = Piece("Black1");
    ASSERT_FLOAT_EQ(p->rg->Mass(), Tokan::kHeavyMass);
    // A speed of about 0.22, the root of 0.04 + 0.01.
    p->rg->SetVelocity({0.2f, 0.1f});
    E().Frame(0.02);
    // Compared with exactly zero: drag alone would only slow the piece, so this shows that the
    // threshold stopped it.
    EXPECT_EQ(p->rg->Velocity(), (Vector2{0, 0}));
    EXPECT_FLOAT_EQ(p->rg->Mass(), Tokan::kLightMass);
    EXPECT_FLOAT_EQ(p->rg->Drag(), Tokan::kLightDrag);
    EXPECT_FALSE(p->isMove());
    EXPECT_TRUE(bs->_isChangeTurn) << "with nothing else moving, its stop resolves the shot";
}

// The counterpart of the test above: without BeginShot a speed of 0.2 is not cut to zero and the
// piece stays heavy.
TEST_F(MotionTest, SlowPieceOutsideAShotIsLeftAlone) {
    Tokan* p = Piece("Black1");
    p->rg->SetVelocity({0.2f, 0.0f});
    E().Frame(0.02);
    EXPECT_GT(Speed(p), 0.0f);
    EXPECT_FLOAT_EQ(p->rg->Mass(), Tokan::kHeavyMass);
}

TEST_F(MotionTest, StrikerStopsDeadAtTheThreshold) {
    BeginShot();
    bs->table().BeginShot();
    striker()->rb->SetVelocity({0, 0.14f});
    E().Frame(0.02);
    EXPECT_EQ(striker()->rb->Velocity(), (Vector2{0, 0}));
    EXPECT_FALSE(striker()->isAddedForce());
    EXPECT_FALSE(striker()->isMove());
    EXPECT_TRUE(bs->_isChangeTurn);
}

TEST_F(MotionTest, PieceContactIsVoicedNeverAbove0_4AndOnlyDuringAShot) {
    Tokan* a = Piece("Black1");
    Tokan* b = Piece("Black2");
    // Sends one piece into the other and tells whether they met: b lies still until a reaches it,
    // so a speed above 1 proves the contact.
    auto collide = [&](bool inShot) {
        Place(a, BoardCentre() + Vector2{-0.6f, 0.5f});
        Place(b, BoardCentre() + Vector2{0.0f, 0.5f});
        Frames(1);
        a->rg->SetVelocity({30, 0});
        // A shot begins with something moving: a table at rest ends it at the next step.
        if (inShot) BeginShot();
        return RunUntil([&] { return Speed(b) > 1.0f; }, 1);
    };
    // The silent run has to come first, since the play count is not reset and a sound from the run
    // in a shot would spoil the check for zero.
    ASSERT_TRUE(collide(false));
    EXPECT_EQ(a->_sound->PlayCount(), 0) << "no contact sounds outside a shot";

    ASSERT_TRUE(collide(true));
    // Either of the two may voice the contact, so the counts are added.
    EXPECT_GE(a->_sound->PlayCount() + b->_sound->PlayCount(), 1);
    EXPECT_LE(a->_sound->volume, 0.4f);
    EXPECT_LE(b->_sound->volume, 0.4f);
    EXPECT_EQ(a->_sound->LastPlayed(), gs->_TokanClips[0].get());
}

TEST_F(MotionTest, ShotResolvesWhenTheLastBodyStops) {
    // The striker hits a piece that rolls on after the striker has stopped.
    Tokan* p = Piece("Black1");
    Place(p, StrikerPos().XY() + Vector2{0, 1.0f});
    Frames(2);
    Pull({0, 1}, 1.1f);
    ASSERT_TRUE(bs->isAddedForce);
    bool strikerStoppedFirst = false;
    ASSERT_TRUE(RunUntil(
        [&] {
            if (!striker()->isMove() && p->isMove()) strikerStoppedFirst = true;
            if (bs->_isChangeTurn) {
                // Checked in the very frame the turn change shows up, before anything has time to
                // come to rest and hide an early resolution.
                EXPECT_FALSE(bs->AnythingMoving()) << "resolved while something still moved";
                return true;
            }
            return false;
        },
        15));
    // Guards the test itself: had the piece stopped first, the striker would be the last body and
    // the case meant here would go untested.
    EXPECT_TRUE(strikerStoppedFirst) << "the set-up should make the piece the last to stop";
}
