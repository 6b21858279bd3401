// How the table feels, measured on the real scene data: the striker's run on an
// empty board and the spread of a full break.
#include <cstdio>

#include "PlayingFixture.h"
#include "carrom/RuleNumbers.h"

using engine::Vector2;
using engine::Vector3;

TEST_F(PlayingTest, FullPowerShotRunsThreeAndAHalfBoardsAndStopsWithinEightSeconds) {
    Open(GameMode::Disc, true);
    ASSERT_TRUE(WaitForPlayerTurn());
    ClearTableExcept();
    Frames(2);
    // Beyond the 1.8 units of a full pull, so small losses in the drag cannot bring the strength
    // below 1.
    Pull({0, 1}, 2.0f);
    ASSERT_TRUE(bs->isAddedForce);
    const double start = E().GetTime().time;
    Vector3 last = StrikerPos();
    float travelled = 0;
    ASSERT_TRUE(RunUntil(
        [&] {
            Vector3 now = StrikerPos();
            // Adds up the short distances between samples so that rebounds count; start to finish
            // in a straight line could not reach 3.5 boards. A bounce between two samples is cut
            // short, so the sum errs low.
            travelled += Vector3::Distance(now, last);
            last = now;
            return !striker()->isAddedForce();
        },
        12));
    // Engine time, not wall time. The wait allows 12 seconds, so a run of 9 fails on the limit of
    // 8 below with its figures already printed.
    const double seconds = E().GetTime().time - start;
    const float boardLength = 2 * scenes::board::kSurfaceHalf * scenes::kCanvasToWorld;
    std::printf("full-power run: %.2f board lengths in %.2f s\n", travelled / boardLength, seconds);
    EXPECT_GE(travelled, 3.5f * boardLength);
    EXPECT_LE(seconds, 8.0);
}

// The softest pull that still fires (just past the 0.2 strength floor) is a
// short, gentle shot: within a third of the board, where a full pull runs 3.5.
TEST_F(PlayingTest, TheSoftestShotThatFiresIsShort) {
    Open(GameMode::Disc, true);
    ASSERT_TRUE(WaitForPlayerTurn());
    ClearTableExcept();
    Frames(2);
    const float fullPull = rules::kFullPull;
    // Strength 0.21 is just over the floor; at 0.2 or less the test would depend on how the edge
    // itself is treated.
    Pull({0, 1}, 0.21f * fullPull);
    ASSERT_TRUE(bs->isAddedForce) << "a pull just past the floor must fire";
    Vector3 last = StrikerPos();
    float travelled = 0;
    ASSERT_TRUE(RunUntil(
        [&] {
            Vector3 now = StrikerPos();
            travelled += Vector3::Distance(now, last);
            last = now;
            return !striker()->isAddedForce();
        },
        12));
    const float boardLength = 2 * scenes::board::kSurfaceHalf * scenes::kCanvasToWorld;
    std::printf("softest shot: %.2f board lengths\n", travelled / boardLength);
    EXPECT_LT(travelled, boardLength / 3);
}

TEST_F(PlayingTest, FullBreakSpreadsTheRing) {
    Open(GameMode::Carrom, true, 11);
    ASSERT_TRUE(WaitForPlayerTurn());
    std::vector<Vector3> before;
    // Positions are copied in the order of AllTokans, and the count below pairs them by index, so
    // that order must not change during the shot.
    for (Tokan* t : bs->AllTokans) before.push_back(t->GetObject().Position());
    // Aims from wherever the striker stands, so the break meets the ring head-on.
    Vector2 toCentre = (BoardCentre() - StrikerPos().XY()).Normalized();
    Pull(toCentre, 2.0f);
    ASSERT_TRUE(bs->isAddedForce);
    // Pieces are measured only at rest, since one still rolling could be counted too early.
    ASSERT_TRUE(WaitForRest(20));
    const float diameter = 2 * scenes::board::kCoinRadius * scenes::kCanvasToWorld;
    int moved = 0;
    for (size_t i = 0; i < before.size(); ++i)
        if (Vector3::Distance(bs->AllTokans[i]->GetObject().Position(), before[i]) > diameter) ++moved;
    std::printf("full break: %d of 19 pieces moved more than a diameter\n", moved);
    EXPECT_GE(moved, 6);
}
