// The release aims where the player was looking: a last-moment twitch within
// a few pixels does not swing the shot; a real move does.
#include <gtest/gtest.h>

#include <vector>

#include "carrom/SteadyAim.h"

using carrom::SteadyAim;
using engine::Vector2;

// Each case presses at `held`, feeds its moves to Track in frame order and asks AtRelease which
// point the shot aims by. The answer is either the point the pointer had settled on or the release
// point itself, so the table probes both how far the late movement went and how long the pointer
// had rested before it.
TEST(SteadyAimTest, TheReleaseAimsByWhereThePointerSettled) {
    // Moves are written in frames and handed over in seconds: frame 30 is 0.5 s, so a move there
    // is about 17 ms old at a release on frame 31.
    constexpr double kFrame = 1.0 / 60;
    const Vector2 held{200, 300};
    struct Move {
        int frame;
        Vector2 to;
    };
    struct Case {
        const char* name;
        std::vector<Move> moves;  // after a press at `held` on frame 0
        int releaseFrame;
        Vector2 release;
        Vector2 aimsBy;
    };
    // Distance alone does not decide. A release at (-3, 3) from `held`, 4.2 px off, is dropped
    // after 40 still frames, yet the flick's 5 px counts because the press is only 2 frames old.
    // The path matters too: the pointer that went 12 px out and came back ends 2 px away and still
    // counts as moved. In the slow aim the settled point is (3, 0), and the release lies 3.6 px
    // from that.
    const Case cases[] = {
        {.name = "held, then a twitch of 4 px as it lifts",
         .moves = {{30, held + Vector2{4, -1}}},
         .releaseFrame = 31,
         .release = held + Vector2{4, -1},
         .aimsBy = held},
        {.name = "the twitch is the release itself",
         .moves = {},
         .releaseFrame = 40,
         .release = held + Vector2{-3, 3},
         .aimsBy = held},
        {.name = "a move of 10 px just before was meant",
         .moves = {{30, held + Vector2{10, 0}}},
         .releaseFrame = 31,
         .release = held + Vector2{10, 0},
         .aimsBy = held + Vector2{10, 0}},
        {.name = "out past the dead zone and back within it: meant",
         .moves = {{28, held + Vector2{12, 0}}, {30, held + Vector2{2, 0}}},
         .releaseFrame = 31,
         .release = held + Vector2{2, 0},
         .aimsBy = held + Vector2{2, 0}},
        {.name = "a slow aim settled long enough ago counts to the pixel",
         .moves = {{10, held + Vector2{1, 0}}, {20, held + Vector2{2, 0}}, {30, held + Vector2{3, 0}}},
         .releaseFrame = 45,
         .release = held + Vector2{6, 2},
         .aimsBy = held + Vector2{3, 0}},
        {.name = "a steady pull up to the release",
         .moves = {{1, held + Vector2{0, -8}},
                   {2, held + Vector2{0, -16}},
                   {3, held + Vector2{0, -24}},
                   {4, held + Vector2{0, -32}},
                   {5, held + Vector2{0, -40}},
                   {6, held + Vector2{0, -48}}},
         .releaseFrame = 7,
         .release = held + Vector2{0, -48},
         .aimsBy = held + Vector2{0, -48}},
        {.name = "a flick younger than the settling time",
         .moves = {{1, held + Vector2{2, -3}}},
         .releaseFrame = 2,
         .release = held + Vector2{3, -4},
         .aimsBy = held + Vector2{3, -4}},
    };
    for (const Case& c : cases) {
        // A new object for each case, so no samples from one case's pointer reach the next.
        SteadyAim aim;
        aim.Begin(0, held);
        for (const Move& m : c.moves) aim.Track(m.frame * kFrame, m.to);
        EXPECT_EQ(aim.AtRelease(c.releaseFrame * kFrame, c.release), c.aimsBy) << c.name;
    }
}

TEST(SteadyAimTest, AMinuteOfDraggingThenAHoldAimsByTheHold) {
    SteadyAim aim;
    aim.Begin(0, {0, 0});
    // The pointer runs 10 px a frame and wraps at 700, so frame 70 is back at 0 and frame 3589
    // stands at 190, far from the hold that follows.
    for (int f = 1; f < 3590; ++f) aim.Track(f / 60.0, {static_cast<float>(f * 10 % 700), 0});
    // The hold begins on frame 3590, 12 frames or 0.2 s before the release, and must win over
    // nearly a minute of older samples.
    for (int f = 3590; f <= 3600; ++f) aim.Track(f / 60.0, {3, 0});
    EXPECT_EQ(aim.AtRelease(3602 / 60.0, {5, 0}), (Vector2{3, 0}));
    // The same object is asked twice, so the first answer must leave its history intact: 2 px from
    // the hold is a twitch, 27 px is a move.
    EXPECT_EQ(aim.AtRelease(3602 / 60.0, {30, 0}), (Vector2{30, 0}));
}
