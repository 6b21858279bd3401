// Bodies follow code moves, objects follow bodies, fixtures follow rescales,
// and bodies come and go at run time.
#include "PhysicsTestUtil.h"

using namespace engine;

// Position and angle set between steps replace the body's, while its velocity lives on in world
// axes: from (2, 3) one step at (1, 0) gives (2.02, 3), even though the coin was turned by 90
// degrees.
TEST_F(PhysicsTest, ACodeMoveWinsOverTheBodyAndStepsOnFromThere) {
    Object* parent = eng.CreateObject("board");
    Object* coin = Disc("coin", {0, 0}, 0.105f, true, parent);
    Rb(coin)->SetVelocity({1, 0});
    Steps(2);

    coin->SetPosition({2, 3});
    coin->SetAngle(90);
    Steps(1);
    EXPECT_NEAR(coin->Position().x, 2.02f, 1e-5f);
    EXPECT_NEAR(coin->Position().y, 3.0f, 1e-5f);
    EXPECT_NEAR(Native(coin)->GetAngle(), kPi / 2, 1e-5f);

    // Moving and turning the parent carries the child's body along.
    parent->SetPosition({-1, 0});
    parent->SetAngle(90);
    Steps(1);
    // The coin's local place (2.02, 3) turns to (-3, 2.02) and shifts to (-4, 2.02). The step then
    // adds 0.02 along world x, as the velocity does not turn with the parent, giving (-3.98,
    // 2.02).
    Vector2 expected = Vector2{-1, 0} + Rotate({2.02f, 3}, 90) + Vector2{0.02f, 0};
    EXPECT_NEAR(coin->Position().x, expected.x, 1e-4f);
    EXPECT_NEAR(coin->Position().y, expected.y, 1e-4f);
    EXPECT_NEAR(Native(coin)->GetPosition().x, expected.x, 1e-4f);
    // World x is the parent's negative local y after the turn, so the last step's motion leaves
    // local x at 2.02.
    EXPECT_NEAR(coin->LocalPosition().x, 2.02f + Rotate({0.02f, 0}, -90).x, 1e-4f);
}

TEST_F(PhysicsTest, AStepWritesTheBodysPlaceBackThroughScaledParents) {
    Object* canvas = eng.CreateObject("canvas");
    canvas->SetLocalScale({1.0f / 192, 1.0f / 192, 1});
    canvas->SetPosition({0.5f, -0.25f});
    canvas->SetAngle(30);
    Object* coin = Disc("coin", {0, 0}, 20.16f, true, canvas);  // world (0, 0)
    EXPECT_NEAR(static_cast<CircleCollider2D*>(Col(coin))->WorldRadius(), 0.105f, 1e-6f);
    Rb(coin)->SetVelocity({2, 1});
    Rb(coin)->SetAngularVelocity(45);
    // With no angular drag, five steps turn the coin by exactly 45 * 0.1 = 4.5 degrees on top of
    // the canvas's 30.
    Rb(coin)->SetAngularDrag(0);
    uint64_t before = coin->TransformVersion();
    Steps(5);
    b2Body* b = Native(coin);
    EXPECT_GT(coin->TransformVersion(), before);
    EXPECT_NEAR(coin->Position().x, b->GetPosition().x, 1e-5f);
    EXPECT_NEAR(coin->Position().y, b->GetPosition().y, 1e-5f);
    EXPECT_NEAR(coin->Position().x, 0.2f, 1e-4f);
    EXPECT_NEAR(coin->Angle(), 30 + 4.5f, 1e-3f);
    // The write-back changes the coin's transform version as well, yet the fixture must keep its
    // radius of 20.16 / 192 = 0.105.
    EXPECT_NEAR(b->GetFixtureList()->GetShape()->m_radius, 0.105f, 1e-6f) << "the write-back is no rescale";

    // A resting body writes nothing.
    Rb(coin)->SetVelocity({0, 0});
    Rb(coin)->SetAngularVelocity(0);
    // One step passes before the version is read, so a write left over from the motion does not
    // count against the resting steps.
    Steps(1);
    uint64_t resting = coin->TransformVersion();
    Steps(3);
    EXPECT_EQ(coin->TransformVersion(), resting);
}

TEST_F(PhysicsTest, RescalingAnObjectRescalesItsFixtures) {
    Object* coin = Disc("coin", {1, 1}, 0.5f, true);
    Object* rim = eng.CreateObject("rim", coin);
    rim->SetLocalPosition({1, 0, 0});
    rim->AddComponent<BoxCollider2D>()->SetSize({0.2f, 0.4f});
    Object* pocket = Disc("pocket", {-2, 0}, 0.15f, false);
    Steps(1);

    coin->SetLocalScale({2, 0.5f, 1});
    pocket->SetLocalScale({3, 3, 1});
    Steps(1);
    const b2Fixture* circle = nullptr;
    const b2Fixture* box = nullptr;
    // The fixtures are told apart by shape type, so the order of Box2D's list does not matter.
    for (const b2Fixture* f = Native(coin)->GetFixtureList(); f; f = f->GetNext())
        (f->GetType() == b2Shape::e_circle ? circle : box) = f;
    ASSERT_TRUE(circle && box);
    EXPECT_FLOAT_EQ(circle->GetShape()->m_radius, 1.0f) << "the larger scale";
    b2AABB aabb;
    // An identity transform gives the bounds in the body's own frame, leaving out the coin's place
    // at (1, 1). Box2D widens a polygon's bounds by its skin radius on each side, hence the 2 *
    // b2_polygonRadius below.
    box->GetShape()->ComputeAABB(&aabb, b2Transform(b2Vec2_zero, b2Rot(0)), 0);
    EXPECT_NEAR(aabb.upperBound.x - aabb.lowerBound.x, 0.4f + 2 * b2_polygonRadius, 1e-4f);
    EXPECT_NEAR(aabb.upperBound.y - aabb.lowerBound.y, 0.2f + 2 * b2_polygonRadius, 1e-4f);
    EXPECT_NEAR(0.5f * (aabb.upperBound.x + aabb.lowerBound.x), 2.0f, 1e-4f)
        << "the child sits at its scaled place";
    // The radius grows to 0.45, so the near side is at -2.45, 1.55 from the start. At the old
    // radius it would be 1.85 away, beyond the 1.6 limit, and the ray would meet nothing.
    auto hits = Physics2D::RaycastAll({-4, 0}, {1, 0}, 1.6f);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_NEAR(hits[0].distance, 1.55f, 1e-4f) << "a static collider rescales too";
}

TEST_F(PhysicsTest, ARigidbodyRemovedAtRunTimeLeavesItsCollidersStaticOrOnTheParentBody) {
    Object* coin = Disc("coin", {0, 0}, 0.105f, true);
    Rb(coin)->SetVelocity({1, 0});
    Steps(2);
    Ref<Rigidbody2D> rg(Rb(coin));
    Rb(coin)->Destroy();
    Steps(1);
    EXPECT_FALSE(rg);
    EXPECT_EQ(Col(coin)->AttachedRigidbody(), nullptr);
    float x = coin->Position().x;
    Steps(5);
    // Compared exactly, since the old velocity of 1 must not move the coin at all.
    EXPECT_EQ(coin->Position().x, x) << "a collider without a body is static";
    EXPECT_EQ(Physics2D::RaycastAll({-1, 0}, {1, 0}).size(), 1u) << "and still there";

    auto* again = coin->AddComponent<Rigidbody2D>();
    // The collider belongs to the new body at once, with no step in between.
    EXPECT_EQ(Col(coin)->AttachedRigidbody(), again);
    again->SetVelocity({0, 2});
    Steps(1);
    EXPECT_NEAR(coin->Position().y, 0.04f, 1e-5f);
    EXPECT_FLOAT_EQ(Native(coin)->GetMass(), 1.0f);

    // A child's own body removed: its collider joins the parent's body.
    Object* child = Disc("child", {0.5f, 0}, 0.1f, true, coin);
    EXPECT_EQ(Col(child)->AttachedRigidbody(), Rb(child));
    Rb(child)->Destroy();
    Steps(1);
    EXPECT_EQ(Col(child)->AttachedRigidbody(), again);
    // Two fixtures are expected, the coin's own disc and the child's. The mass stays 1 because the
    // joining collider adds none.
    int fixtures = 0;
    for (b2Fixture* f = Native(coin)->GetFixtureList(); f; f = f->GetNext()) ++fixtures;
    EXPECT_EQ(fixtures, 2);
    EXPECT_FLOAT_EQ(Native(coin)->GetMass(), 1.0f);
}
