// Fine aim on the desktop, through the real input path: the wheel and the
// Up/Down keys turn a pull in quarter degrees, Left/Right slide the striker
// while it is placed, and a twitch as the button lifts does not swing the shot.
#include <cmath>

#include "PlayingFixture.h"
#include "carrom/FineAim.h"

using engine::Vector2;

namespace {
// The angle from a to b, degrees, anticlockwise > 0.
float TurnFrom(Vector2 a, Vector2 b) {
    return std::atan2(a.x * b.y - a.y * b.x, Vector2::Dot(a, b)) / engine::kDeg2Rad;
}
}  // namespace

TEST_F(PlayingTest, TheWheelAndUpDownTurnAPullInSmallSteps) {
    struct Case {
        const char* name;
        int up = 0, down = 0, wheel = 0;  // presses and notches during the pull
        float turned;                     // degrees, anticlockwise > 0
    };
    const Case cases[] = {
        {.name = "four presses of Up", .up = 4, .turned = 4 * FineAim::kTurnDegrees},
        {.name = "Down turns the other way", .down = 2, .turned = -2 * FineAim::kTurnDegrees},
        {.name = "the wheel, towards the player", .wheel = -3, .turned = -3 * FineAim::kTurnDegrees},
        {.name = "Up and a wheel notch back", .up = 2, .wheel = -1, .turned = FineAim::kTurnDegrees},
    };
    for (const Case& c : cases) {
        Open(GameMode::Disc, true, 3);
        ASSERT_TRUE(WaitForPlayerTurn());
        ClearTableExcept();
        BeginPull({0.3f, 1}, 0.9f);
        const Vector2 pointed = striker()->GetObject().Up().XY();
        for (int i = 0; i < c.up; ++i) {
            input->PressKey(engine::kKeyUp);
            Frames(1);
        }
        for (int i = 0; i < c.down; ++i) {
            input->PressKey(engine::kKeyDown);
            Frames(1);
        }
        if (c.wheel) {
            input->Scroll(c.wheel);
            Frames(1);
        }
        const Vector2 turned = striker()->GetObject().Up().XY();
        EXPECT_NEAR(TurnFrom(pointed, turned), c.turned, 1e-3f) << c.name;
        EXPECT_NEAR(bs->_forceVal, 0.5f, 0.02f) << c.name << ": the strength stays the pull's";
        Release();
        ASSERT_TRUE(bs->isAddedForce) << c.name;
        EXPECT_NEAR(TurnFrom(turned, striker()->rb->Velocity().Normalized()), 0, 1e-3f)
            << c.name << ": the shot goes the way it was turned";
    }
}

TEST_F(PlayingTest, LeftAndRightSlideTheStrikerOnlyWhileItIsPlaced) {
    Open(GameMode::Disc, true, 3);
    ASSERT_TRUE(WaitForPlayerTurn());
    ClearTableExcept();
    const float start = bs->bottomSlider->Value();
    for (int i = 0; i < 3; ++i) {
        input->PressKey(engine::kKeyRight);
        Frames(1);
    }
    EXPECT_NEAR(bs->bottomSlider->Value(), start + 3 * FineAim::kSlideStep, 1e-5f);
    EXPECT_FLOAT_EQ(striker()->GetObject().LocalPosition().x, bs->bottomSlider->Value() * 253)
        << "the striker follows as from the slider";
    input->PressKey(engine::kKeyLeft);
    Frames(1);
    EXPECT_NEAR(bs->bottomSlider->Value(), start + 2 * FineAim::kSlideStep, 1e-5f);
    EXPECT_FALSE(bs->_isSliderMoving) << "a press is a slide begun and ended";

    // While pulling they do nothing: the pull holds the striker.
    BeginPull({0, 1}, 0.9f);
    const float pulledAt = bs->bottomSlider->Value();
    input->PressKey(engine::kKeyLeft);
    Frames(1);
    EXPECT_EQ(bs->bottomSlider->Value(), pulledAt);
    Release();

    // And on the computer's turn they do nothing either.
    GiveTurnTo(1);
    Frames(2);
    const float top = bs->topSlider->Value(), bottom = bs->bottomSlider->Value();
    input->PressKey(engine::kKeyRight);
    Frames(1);
    EXPECT_EQ(bs->topSlider->Value(), top);
    EXPECT_EQ(bs->bottomSlider->Value(), bottom);
}

// A held pull, then the pointer twitches sideways as the button lifts.
TEST_F(PlayingTest, ATwitchAsTheButtonLiftsDoesNotSwingTheShot) {
    struct Case {
        const char* name;
        float twitch;  // pixels, sideways, in the frame before the release
        bool kept;     // the shot goes as aimed before the twitch
    };
    const Case cases[] = {
        {.name = "3 px", .twitch = 3, .kept = true},
        {.name = "5 px", .twitch = 5, .kept = true},
        {.name = "12 px is a move", .twitch = 12, .kept = false},
    };
    for (const Case& c : cases) {
        Open(GameMode::Disc, true, 3);
        ASSERT_TRUE(WaitForPlayerTurn());
        ClearTableExcept();
        // A short pull, where a few pixels turn the shot most.
        BeginPull({0, 1}, 0.45f);
        Frames(20);  // held: the player looks at the aim
        const Vector2 aimed = striker()->GetObject().Up().XY();
        const Vector2 at = input->PointerPosition();
        const Vector2 twitched = at + Vector2{c.twitch, 0};
        input->PointerMove(twitched);
        Frames(1);
        const Vector2 shown = striker()->GetObject().Up().XY();
        EXPECT_GT(std::fabs(TurnFrom(aimed, shown)), 0.3f)
            << c.name << ": the twitch moved the aim on screen";
        input->PointerUp(twitched);
        Frames(1);
        ASSERT_TRUE(bs->isAddedForce) << c.name;
        const float off = std::fabs(TurnFrom(aimed, striker()->rb->Velocity().Normalized()));
        if (c.kept) {
            EXPECT_LT(off, 1e-3f) << c.name;
        } else {
            EXPECT_NEAR(off, std::fabs(TurnFrom(aimed, shown)), 1e-3f) << c.name << ": aimed where it ended";
        }
    }
}
