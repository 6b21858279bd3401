// A token walking its waypoints: steady, one waypoint per frame at most, and
// never again once at the last one.
#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "snakeladder/FollowThePath.h"

namespace {

class PathTest : public ::testing::Test {
protected:
    engine::Engine eng;
    FollowThePath* path = nullptr;

    // A token on a straight path of `count` waypoints one unit apart.
    void Build(int count, float speed) {
        eng.BeginBuild();
        engine::Object* token = eng.CreateObject("Token");
        path = token->AddComponent<FollowThePath>();
        for (int i = 0; i < count; ++i) {
            engine::Object* w = eng.CreateObject("Waypoint");
            w->SetPosition({static_cast<float>(i), 0, 0});
            path->waypoints.push_back(w);
        }
        path->moveSpeed = speed;
        eng.EndBuild();
        eng.RunFrames(1);
    }
    engine::Vector3 At() const { return path->GetObject().Position(); }
};

}  // namespace

TEST_F(PathTest, SwitchedOnWhileOnItsTargetItAdvancesAtOnceWithoutMoving) {
    Build(5, 1);
    EXPECT_EQ(At(), path->waypoints[0]->Position());  // put on its waypoint at start
    path->moveAllowed = true;
    eng.RunFrames(1);
    EXPECT_EQ(path->waypointIndex, 1);
    EXPECT_EQ(At(), path->waypoints[0]->Position());
    eng.RunFrames(1);
    EXPECT_GT(At().x, 0);
    EXPECT_LT(At().x, 1);
}

TEST_F(PathTest, ASpeedCoveringSeveralWaypointsStillAdvancesOnePerFrame) {
    Build(8, 1000);
    path->moveAllowed = true;
    for (int frame = 1; frame <= 7; ++frame) {
        eng.RunFrames(1);
        EXPECT_EQ(path->waypointIndex, frame);
        EXPECT_EQ(At(), path->waypoints[static_cast<size_t>(frame - 1)]->Position());
    }
}

TEST_F(PathTest, AtTheFinishTheTokenNeverMovesAgain) {
    Build(4, 1000);
    path->moveAllowed = true;
    eng.RunFrames(10);
    ASSERT_EQ(path->waypointIndex, 4);
    ASSERT_TRUE(path->Finished());
    const engine::Vector3 end = At();
    EXPECT_EQ(end, path->waypoints[3]->Position());
    eng.RunFrames(30);
    EXPECT_EQ(At(), end);
    EXPECT_EQ(path->waypointIndex, 4);
}
