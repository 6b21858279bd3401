// The two motion effects: fishEyeView shrinks an element with its sideways
// distance from the centre line; Rotate spins an object at a steady rate.
#include <gtest/gtest.h>

#include "engine/EngineTestUtil.h"
#include "engine/motion/Rotate.h"
#include "engine/motion/fishEyeView.h"

namespace {

class MotionEffectsTest : public EngineTest {};

// With the component's defaults the scale falls in a straight line from 1 to 0.6 at 70 units: 1 -
// 0.4 * 35 / 70 = 0.8, and 1 - 0.4 * 7 / 70 = 0.96. Beyond 70 it stays at 0.6.
TEST_F(MotionEffectsTest, FishEyeScalesWithTheDistanceFromTheCentreLine) {
    struct Case {
        const char* name;
        float worldX, scale;
    };
    const Case cases[] = {
        {"on the line", 0, 1},      {"half way right", 35, 0.8f}, {"half way left", -35, 0.8f},
        {"at the limit", 70, 0.6f}, {"far beyond", 500, 0.6f},    {"a little off", 7, 0.96f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::Object* o = eng.CreateObject("Cell");
        // Placed before the component is added, because the scale is checked without running a
        // frame.
        o->SetPosition({c.worldX, 3, 0});
        auto* fe = o->AddComponent<fishEyeView>();
        EXPECT_EQ(fe->myWidget, o);
        EXPECT_NEAR(o->LocalScale().x, c.scale, 1e-5) << "scaled once at creation";
        // The distance is kept without its side and capped at the limit, so -35 reads 35 and 500
        // reads 70.
        EXPECT_NEAR(fe->dist, std::min(std::abs(c.worldX), 70.0f), 1e-4);
        o->Destroy();
        Frames(1);
    }
}

TEST_F(MotionEffectsTest, FishEyeFollowsTheElementEachStepInWorldUnits) {
    engine::Object* row = eng.CreateObject("Row");
    row->SetLocalScale({0.5f, 0.5f, 1});
    engine::Object* cell = eng.CreateObject("Cell", row);
    auto* fe = cell->AddComponent<fishEyeView>();
    fe->widthLimit = 2;
    fe->downScale = 0.5f;
    // The row halves the offset, so the cell is 1 unit out of a limit of 2 and loses half of the
    // 0.5. Measured in local units it would be at the limit and shrink to 0.5.
    cell->SetLocalPosition({2, 0, 0});  // 1 world unit: half way
    Frames(3);
    EXPECT_NEAR(cell->LocalScale().x, 0.75f, 1e-5);
    EXPECT_NEAR(cell->LocalScale().y, 0.75f, 1e-5);
    // Only the row moves: -1 + 2 * 0.5 = 0. The cell's own position is unchanged, so the effect
    // has to read the world position at each step.
    row->SetLocalPosition({-1, 0, 0});  // the row scrolls: the cell is on the line
    Frames(3);
    EXPECT_NEAR(cell->LocalScale().x, 1.0f, 1e-5);
}

TEST_F(MotionEffectsTest, RotateTurnsTheFlaggedAxesAtItsSpeed) {
    struct Case {
        const char* name;
        bool x, z;
        float speed;
        float startZ, afterOneSecondZ, afterOneSecondX;
    };
    const Case cases[] = {
        {"no axis: stays as it started", false, false, 3, 30, 30, 0},
        {"z at 1: 100 degrees a second", false, true, 1, 10, 110, 0},
        {"negative speed turns back", false, true, -0.5f, 10, -40, 0},
        {"x only", true, false, 1, 10, 10, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::Object* o = eng.CreateObject("Rays");
        o->SetAngle(c.startZ);
        auto* r = o->AddComponent<Rotate>();
        // The flags and speed are set after the component is added but before the first frame, so
        // they are in place when turning begins.
        r->isXAxis = c.x;
        r->isZAxis = c.z;
        r->speed = c.speed;
        Frames(1, 0);  // Start takes the rotation
        Frames(60);
        EXPECT_NEAR(o->Angle(), c.afterOneSecondZ, 1e-2);
        EXPECT_NEAR(o->LocalEulerAngles().x, c.afterOneSecondX, 1e-2);
        o->Destroy();
        Frames(1, 0);
    }
}

TEST_F(MotionEffectsTest, RotateSetsTheWorldAngleUnderATurningParent) {
    engine::Object* parent = eng.CreateObject("Panel");
    engine::Object* child = eng.CreateObject("Glow", parent);
    child->AddComponent<Rotate>();  // no axis: holds its world rotation
    Frames(1, 0);
    parent->SetAngle(45);
    Frames(2);
    // Rotate writes a world angle even with no axis flagged. The parent's 45 degrees must
    // therefore be cancelled by a local angle of -45.
    EXPECT_NEAR(child->Angle(), 0, 1e-4);
}

}  // namespace
