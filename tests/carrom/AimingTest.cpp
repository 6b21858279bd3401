// Placing the striker on the baseline, the automatic sweep, and the pull-back aim.
#include <algorithm>
#include <cstdlib>

#include "PlayingFixture.h"
#include "backends/render/SdlRenderer.h"

using engine::Vector2;
using engine::Vector3;

// The slider runs from 0 to 1 and the striker's local x is that value times 253, so 0.25 puts it
// at 63.25.
TEST_F(PlayingTest, StrikerStandsWhereTheSliderSays) {
    Open(GameMode::Disc, true);
    ASSERT_TRUE(WaitForPlayerTurn());
    for (float v : {0.0f, 0.25f, 1.0f}) {
        bs->bottomSlider->SetValue(v);
        EXPECT_FLOAT_EQ(striker()->GetObject().LocalPosition().x, v * 253) << v;
        EXPECT_TRUE(bs->_isUsingSlider);
    }
    // The two ends of the slider are the two base circles.
    bs->bottomSlider->SetValue(0);
    float left = StrikerPos().x;
    bs->bottomSlider->SetValue(1);
    float right = StrikerPos().x;
    // Local positions are in canvas units and StrikerPos is in world units, hence the scale on the
    // expected distance.
    EXPECT_NEAR(right - left, 2 * scenes::board::kBaselineHalf * scenes::kCanvasToWorld, 1e-3f);
}

TEST_F(PlayingTest, SweepMovesAStrikerOffAPieceBackTheWayItWasSlid) {
    Open(GameMode::Disc, true);
    ASSERT_TRUE(WaitForPlayerTurn());
    ClearTableExcept({"Black1"});
    // Put a piece on the baseline a little left of the middle.
    bs->bottomSlider->SetValue(0.4f);
    // The striker serves as a ruler here: it is set to 0.4 only to read that spot's world position
    // for the piece, then moved away to 0.5.
    Place(Piece("Black1"), StrikerPos().XY());
    bs->bottomSlider->SetValue(0.5f);
    Frames(2);
    // The player slides left onto the piece and lets go.
    bs->onSliderEvents(0);
    // Going from 0.5 to 0.42 is a slide to the left that ends 0.02 short of the piece's centre,
    // near enough to overlap it. The direction of this last slide decides the sign of _factor.
    bs->bottomSlider->SetValue(0.42f);
    EXPECT_FLOAT_EQ(bs->_factor, 0.01f) << "slid left: the sweep will go back right";
    // Event 1 ends the touch that event 0 began; the sweep waits while the slider is held.
    bs->onSliderEvents(1);
    Frames(2);
    ASSERT_TRUE(striker()->disabledImg->ActiveSelf());
    float before = bs->bottomSlider->Value();
    Frames(1);
    EXPECT_NEAR(bs->bottomSlider->Value() - before, 0.01f, 1e-5f) << "0.01 of the baseline per frame";
    ASSERT_TRUE(RunUntil([&] { return !striker()->disabledImg->ActiveSelf(); }, 3));
    float stopped = bs->bottomSlider->Value();
    Frames(10);
    // The margin is just over one step of 0.01, so one more step after the striker comes clear is
    // accepted, but not a sweep that goes on for ten frames.
    EXPECT_NEAR(bs->bottomSlider->Value(), stopped, 0.011f) << "stops once clear";
    EXPECT_GT(stopped, 0.42f);
    EXPECT_FLOAT_EQ(striker()->GetObject().LocalPosition().x, bs->bottomSlider->Value() * 253);
}

TEST_F(PlayingTest, SweepTurnsAtTheEndOfTheBaseline) {
    Open(GameMode::Disc, true);
    ASSERT_TRUE(WaitForPlayerTurn());
    ClearTableExcept({"Black1"});
    bs->bottomSlider->SetValue(0.98f);
    Place(Piece("Black1"), StrikerPos().XY());
    bs->bottomSlider->SetValue(1.0f);
    // Slid left onto a piece near the right end: the sweep heads right first...
    bs->onSliderEvents(0);
    // From 0.98 the sweep has only two steps of 0.01 before the end, too few to clear a piece
    // lying at 0.98, so it has to turn.
    bs->bottomSlider->SetValue(0.98f);
    bs->onSliderEvents(1);
    float highest = 0;
    ASSERT_TRUE(RunUntil(
        [&] {
            // The peak is recorded on the way, because the slider has come back down by the time
            // the wait ends.
            highest = std::max(highest, bs->bottomSlider->Value());
            // Being clear is not enough to end the wait: the value must also be below 0.95, on the
            // far side of the piece.
            return !striker()->disabledImg->ActiveSelf() && bs->bottomSlider->Value() < 0.95f;
        },
        4));
    EXPECT_FLOAT_EQ(highest, 1.0f) << "it ran to the end of the baseline";
    // ...turns there and comes back past the piece.
    EXPECT_LT(bs->bottomSlider->Value(), 0.92f);
}

TEST_F(PlayingTest, PullStrengthAndDirection) {
    struct Case {
        float pull;  // world units
        bool shoots;
        float strength;  // expected _forceVal
    };
    // Strength is the pull divided by 1.8 and held at 1: 0.9 gives 0.5, and 2.6 gives 1 just as
    // 1.8 does. The first row, at about 0.17, is too weak to shoot.
    const Case cases[] = {
        {0.30f, false, 0.30f / 1.8f}, {0.9f, true, 0.5f}, {1.8f, true, 1.0f}, {2.6f, true, 1.0f}};
    for (const Case& c : cases) {
        // The scene is opened anew for each row, so a shot fired in one row does not run on into
        // the next.
        Open(GameMode::Disc, true, 3);
        BoardScript* b = bs;
        ASSERT_TRUE(WaitForPlayerTurn());
        ClearTableExcept();
        Frames(2);
        Pull({0.3f, 1.0f}, c.pull);
        EXPECT_NEAR(b->_forceVal, c.strength, 0.02f) << "pull " << c.pull;
        EXPECT_EQ(b->isAddedForce, c.shoots) << "pull " << c.pull;
        if (c.shoots) {
            Vector2 v = b->striker->rb->Velocity();
            // Strength 0.5 gives the speed midway between the two multipliers, and strength 1
            // gives the second one.
            float expected = engine::LerpUnclamped(b->multiplier[0], b->multiplier[1], c.strength);
            EXPECT_NEAR(v.Length(), expected, 0.05f * expected) << "launch speed interpolates the multiplier";
            // Both vectors have length 1, so their dot product is the cosine of the angle between
            // them; 2e-3 below 1 allows about 3.6 degrees.
            EXPECT_NEAR(Vector2::Dot(v.Normalized(), Vector2{0.3f, 1.0f}.Normalized()), 1.0f, 2e-3f)
                << "the striker flies away from the pull";
            EXPECT_FALSE(b->striker->Collider()->IsTrigger());
        } else {
            EXPECT_TRUE(b->_isTurnStarted) << "a weak pull cancels: the player may aim again";
            EXPECT_TRUE(b->striker->turnGlow->ActiveSelf());
        }
    }
}

TEST_F(PlayingTest, DragThatDidNotBeginOnTheStrikerDoesNothing) {
    Open(GameMode::Disc, true);
    ASSERT_TRUE(WaitForPlayerTurn());
    // A pull of 1.5 is about 0.83 of full strength and would shoot if it began on the striker, so
    // the place of the press is all that stops it.
    Pull({0, 1}, 1.5f, /*pressOnStriker=*/false);
    EXPECT_FALSE(bs->isAddedForce);
    EXPECT_FALSE(bs->_isDrag);
    EXPECT_TRUE(bs->_isPlayerTurn);
}

TEST_F(PlayingTest, StrikerOverAPieceCannotBeShot) {
    Open(GameMode::Disc, true);
    ASSERT_TRUE(WaitForPlayerTurn());
    ClearTableExcept({"Black1"});
    Place(Piece("Black1"), StrikerPos().XY() + Vector2{0.02f, 0});
    // Without this the sweep could carry the striker off the piece before the pull, and the test
    // would no longer try a blocked shot.
    bs->onSliderEvents(0);  // holding the slider: the sweep waits
    Frames(2);
    ASSERT_TRUE(striker()->disabledImg->ActiveSelf());
    Pull({0, 1}, 1.5f);
    EXPECT_FALSE(bs->isAddedForce);
    EXPECT_FALSE(bs->_isDrag);
}

TEST_F(PlayingTest, AimingShowsTheRingThePointerAndTheShortLine) {
    Open(GameMode::Carrom, true);
    engine::SdlRenderer* renderer =
        std::getenv("CARROM_SHOT_DIR") ? engine::InstallOffscreenRenderer(E(), 540, 960) : nullptr;
    ASSERT_TRUE(WaitForPlayerTurn());
    // Press, and pull back 0.9 world units down and to the left: half strength, aiming up and right.
    Vector2 press = Screen(StrikerPos());
    Vector2 back = Vector2{-0.4f, -1.0f}.Normalized();
    input->PointerDown(press);
    Frames(1);
    // The first move goes one pixel past the drag threshold to start the drag. The second adds the
    // 0.9 units on top of those pixels, and the expected strength of 0.5 counts only the 0.9.
    input->PointerMove(press + back * (input->dragThreshold + 1));
    Frames(1);
    input->PointerMove(press + back * (input->dragThreshold + 1 + 0.9f * PixelsPerUnit()));
    Frames(2);
    ASSERT_TRUE(bs->_isDrag);
    EXPECT_NEAR(striker()->getScaleFactor(), 0.5f, 0.02f);
    EXPECT_TRUE(striker()->strikerRotaterRect->ActiveSelf());
    // At half strength the ring's scale lies midway between the ends of strikerRange; the
    // pointer's length below does the same within indicatorRange.
    EXPECT_NEAR(striker()->strikerRotaterRect->LocalScale().x,
                striker()->strikerRange[0] + 0.5f * (striker()->strikerRange[1] - striker()->strikerRange[0]),
                0.02f);
    auto* pointer = striker()->pointIndicatorRect->GetComponent<engine::Graphic>();
    EXPECT_NEAR(
        pointer->size.y,
        striker()->indicatorRange[0] + 0.5f * (striker()->indicatorRange[1] - striker()->indicatorRange[0]),
        6.0f);
    // An ASSERT, because the next line reads points 0 and 1 and must not run without them.
    ASSERT_EQ(striker()->_lineRender->PositionCount(), 2) << "the short aim line while the touch lasts";
    Vector3 along = striker()->_lineRender->points[1] - striker()->_lineRender->points[0];
    EXPECT_NEAR(along.XY().Length(), 1.5f, 1e-3f);
    EXPECT_GT(along.x, 0.0f);
    EXPECT_GT(along.y, 0.0f) << "pointing away from the pull";
    EXPECT_FALSE(striker()->turnGlow->ActiveSelf());
    if (renderer) renderer->SaveScreenshot(std::string(std::getenv("CARROM_SHOT_DIR")) + "/aiming.png");

    // This is 100 pixels from the press and not where the last move ended; the checks below look
    // only at the indication, not at the strength of the shot.
    input->PointerUp(press + back * 100);
    Frames(2);
    EXPECT_FALSE(striker()->strikerRotaterRect->ActiveSelf()) << "the indication goes with the release";
    EXPECT_EQ(striker()->_lineRender->PositionCount(), 0);
}
