// Ray queries and the debug overlay's data.
#include "PhysicsTestUtil.h"

using namespace engine;

// The three on the ray are made farthest first, so the order of the hits cannot simply be the
// order of making. "aside" lies 1 off the ray with a radius of 0.25, and "behind" ends at x -0.75.
TEST_F(PhysicsTest, RaycastAllFindsEveryColliderNearestFirstTriggersIncluded) {
    Object* far = Box("far", {3, 0}, {0.2f, 1});
    Object* body = Disc("body", {2, 0}, 0.25f, true);
    Object* trigger = Disc("trigger", {1, 0}, 0.15f, false);
    Col(trigger)->SetIsTrigger(true);
    Disc("aside", {2, 1}, 0.25f, false);
    Disc("behind", {-1, 0}, 0.25f, false);

    auto hits = Physics2D::RaycastAll({0, 0}, {2, 0});  // the direction need not be a unit vector
    ASSERT_EQ(hits.size(), 3u);
    EXPECT_EQ(hits[0].object, trigger);
    EXPECT_EQ(hits[1].object, body);
    EXPECT_EQ(hits[1].collider, Col(body));
    EXPECT_EQ(hits[2].object, far);
    // Distances are in world units although the direction is 2 long: 1 - 0.15, 2 - 0.25 and 3 -
    // 0.1. A ray meets the box's bare face, without the skin that a circle cast touches.
    EXPECT_NEAR(hits[0].distance, 0.85f, 1e-4f);
    EXPECT_NEAR(hits[1].distance, 1.75f, 1e-4f);
    EXPECT_NEAR(hits[2].distance, 2.9f, 1e-4f);
    EXPECT_NEAR(hits[1].point.x, 1.75f, 1e-4f);

    // A length of 2 reaches the hits at 0.85 and 1.75 but not the one at 2.9.
    EXPECT_EQ(Physics2D::RaycastAll({0, 0}, {1, 0}, 2.0f).size(), 2u) << "the distance limits the ray";
}

TEST_F(PhysicsTest, ACollidersContainingTheOriginAreHitAtDistanceZero) {
    Disc("around", {0.1f, 0}, 0.5f, true);
    Box("box", {0, 0.1f}, {0.4f, 0.4f});
    Disc("next", {2, 0}, 0.2f, false);
    auto hits = Physics2D::RaycastAll({0, 0}, {1, 0}, 5);
    ASSERT_EQ(hits.size(), 3u) << "each collider once";
    // Both contain the origin and tie at 0, so neither is expected before the other; the point of
    // such a hit is the origin itself.
    for (int i : {0, 1}) {
        EXPECT_EQ(hits[i].distance, 0.0f);
        EXPECT_EQ(hits[i].point, Vector2(0, 0));
    }
    EXPECT_EQ(hits[2].object->name, "next");
}

TEST_F(PhysicsTest, ARayFarLongerThanTheWorldStillFindsAFarCollider) {
    Disc("near", {0, 0}, 0.1f, false);
    Disc("far", {900, 0}, 0.5f, false);
    // 1e30 is finite, but its square overflows a float, so it needs as much care as infinity.
    for (float distance : {std::numeric_limits<float>::infinity(), 1e30f}) {
        // Straight up through "near"; "far" is 900 to the side.
        auto hits = Physics2D::RaycastAll({0, -0.3f}, {0, 1}, distance);
        ASSERT_EQ(hits.size(), 1u);
        hits = Physics2D::RaycastAll({-5, 0}, {1, 0}, distance);
        ASSERT_EQ(hits.size(), 2u);
        EXPECT_NEAR(hits[1].distance, 904.5f, 0.05f);  // Box2D's float circle test, 900 units out
    }
}

TEST_F(PhysicsTest, AChildColliderOnItsParentsBodyIsHitWhereItIsInTheWorld) {
    Object* parent = eng.CreateObject("parent");
    parent->SetPosition({2, 0});
    parent->AddComponent<Rigidbody2D>();
    Object* child = Disc("child", {0, 0}, 0.2f, false, parent);
    // Disc placed the child in world space; this sets it 1 along the parent's own x axis instead,
    // at (3, 0) until the parent turns.
    child->SetLocalPosition({1, 0, 0});
    EXPECT_EQ(Col(child)->AttachedRigidbody(), Rb(parent));
    parent->SetAngle(90);  // the child is now at (2, 1)
    auto hits = Physics2D::RaycastAll({0, 1}, {1, 0});
    ASSERT_EQ(hits.size(), 1u) << "queries see code moves before the step";
    EXPECT_EQ(hits[0].object, child);
    EXPECT_NEAR(hits[0].point.x, 1.8f, 1e-4f);
    EXPECT_NEAR(Col(child)->WorldCenter().y, 1.0f, 1e-5f);
    // 0.14 from the centre at (2, 1), inside the radius of 0.2. The next point is where the child
    // stood before the turn.
    EXPECT_TRUE(Col(child)->OverlapPoint({2.1f, 1.1f}));
    EXPECT_FALSE(Col(child)->OverlapPoint({3.0f, 0.0f}));
}

TEST_F(PhysicsTest, DebugShapesOutlineCollidersAndKeepTheLastRays) {
    Object* pocket = Disc("pocket", {1, 1}, 0.15f, false);
    Col(pocket)->SetIsTrigger(true);
    Box("border", {0, -2}, {5, 0.2f});
    Disc("coin", {0, 0}, 0.105f, true);
    Physics2D::SetDebugDraw(true);
    // Twenty rays of length 1 to 20, more than are kept. With 16 left, the oldest is 5 long and
    // ends at x -3 + 5 = 2, the newest at 17.
    for (int i = 0; i < 20; ++i) Physics2D::RaycastAll({-3, 0}, {1, 0}, 1.0f + static_cast<float>(i));
    auto shapes = Physics2D::DebugShapes();
    // Switched off ahead of the checks, since an ASSERT that fails would leave the test before a
    // later call.
    Physics2D::SetDebugDraw(false);

    int solids = 0, triggers = 0;
    std::vector<const DebugShape*> rays;
    for (const DebugShape& s : shapes) {
        if (s.kind == DebugShape::Kind::Ray) rays.push_back(&s);
        solids += s.kind == DebugShape::Kind::Solid;
        triggers += s.kind == DebugShape::Kind::Trigger;
        if (s.kind == DebugShape::Kind::Trigger) {
            EXPECT_EQ(s.center, Vector2(1, 1));
            EXPECT_FLOAT_EQ(s.radius, 0.15f);
            for (Vector2 p : s.points) EXPECT_NEAR(Vector2::Distance(p, s.center), 0.15f, 1e-5f);
        }
        // A radius of 0 marks the box among the solids. Its corners lie 0.1 above and below y -2.
        if (s.radius == 0 && s.kind == DebugShape::Kind::Solid) {
            ASSERT_EQ(s.points.size(), 4u);
            for (Vector2 p : s.points) EXPECT_NEAR(std::fabs(p.y + 2), 0.1f, 1e-5f);
        }
    }
    EXPECT_EQ(solids, 2);
    EXPECT_EQ(triggers, 1);
    ASSERT_EQ(rays.size(), 16u) << "only the last rays are kept";
    EXPECT_EQ(rays.front()->points[1], Vector2(2, 0)) << "oldest kept: the fifth, 5 long";
    EXPECT_EQ(rays.back()->points[1], Vector2(17, 0));
    ASSERT_EQ(rays.back()->hits.size(), 1u);
    EXPECT_NEAR(rays.back()->hits[0].x, -0.105f, 1e-4f);
}
