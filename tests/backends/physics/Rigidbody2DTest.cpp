// Drag, forces, mass set directly, frozen rotation and bullets.
#include "PhysicsTestUtil.h"

using namespace engine;

// With a step of 0.02 s, one step scales velocity by 1 / (1 + 0.02 * drag): drag 10 gives 1 / 1.2,
// so (3, -4) becomes (2.5, -3.333). Drag 0 must leave the velocity as it was, which also shows
// that nothing else, such as gravity, acts on the coin.
TEST_F(PhysicsTest, DragDividesVelocityByOnePlusStepTimesDrag) {
    for (float drag : {0.0f, 0.5f, 2.5f, 10.0f, 80.0f}) {
        Object* o = Disc("coin", {0, 0}, 0.105f, true);
        Rb(o)->SetDrag(drag);
        Rb(o)->SetVelocity({3, -4});
        Steps(1);
        Vector2 v = Rb(o)->Velocity();
        float k = 1.0f / (1.0f + 0.02f * drag);
        EXPECT_NEAR(v.x, 3 * k, 1e-5f) << "drag " << drag;
        EXPECT_NEAR(v.y, -4 * k, 1e-5f) << "drag " << drag;
        // The next coin starts on the same spot, so this one is destroyed and a step run before it
        // is made.
        o->Destroy();
        Steps(1);
    }
}

// The velocity gained is force * 0.02 / mass: (-3, 7) on mass 0.25 adds (-0.24, 0.56), so (1, 1)
// becomes (0.76, 1.56).
TEST_F(PhysicsTest, AForceActsForOneStepOnly) {
    struct Case {
        Vector2 force;
        float mass;
    };
    for (const Case& c : {Case{{10, 0}, 1}, Case{{-3, 7}, 0.25f}, Case{{0, 50}, 4}}) {
        Object* o = Disc("coin", {0, 0}, 0.105f, true);
        Rb(o)->SetMass(c.mass);
        Rb(o)->SetVelocity({1, 1});
        Rb(o)->AddForce(c.force * 0.5f);
        Rb(o)->AddForce(c.force * 0.5f);  // forces of one step add up
        Steps(1);
        Vector2 expected = Vector2{1, 1} + c.force * (0.02f / c.mass);
        EXPECT_NEAR(Rb(o)->Velocity().x, expected.x, 1e-5f);
        EXPECT_NEAR(Rb(o)->Velocity().y, expected.y, 1e-5f);
        // Were the force kept, the first case would climb from 1.2 to 1.6 over these two steps.
        Steps(2);
        EXPECT_NEAR(Rb(o)->Velocity().x, expected.x, 1e-5f) << "the force is gone after its step";
        o->Destroy();
        Steps(1);
    }
}

TEST_F(PhysicsTest, MassSetDirectlySurvivesCollidersAddedLaterAndFreezing) {
    Object* o = eng.CreateObject("striker");
    auto* rb = o->AddComponent<Rigidbody2D>();
    rb->SetMass(2.5f);
    o->AddComponent<CircleCollider2D>()->SetRadius(0.14f);
    // Taken once and read to the end, so the native body has to stay the same one through the
    // collider and freeze changes below.
    b2Body* b = Native(o);
    EXPECT_FLOAT_EQ(b->GetMass(), 2.5f);
    // Half of mass times radius squared: 0.5 * 2.5 * 0.0196 = 0.0245.
    EXPECT_NEAR(b->GetInertia(), 0.5f * 2.5f * 0.14f * 0.14f, 1e-7f)
        << "a solid disc's inertia at the set mass";

    Object* child = eng.CreateObject("rim", o);
    child->AddComponent<BoxCollider2D>()->SetSize({0.1f, 0.1f});
    EXPECT_FLOAT_EQ(b->GetMass(), 2.5f);
    rb->SetFreezeRotation(true);
    rb->SetFreezeRotation(false);
    Col(o)->Destroy();
    Steps(1);
    EXPECT_FLOAT_EQ(b->GetMass(), 2.5f);
    // A box has m * (w² + h²) / 12, here 2.5 * 0.02 / 12, about 0.00417. The rim sits on the
    // body's origin, so no offset term is added.
    EXPECT_NEAR(b->GetInertia(), 2.5f * 0.01f / 6.0f, 1e-7f)
        << "the remaining box's inertia, scaled to the mass";
}

TEST_F(PhysicsTest, FrozenRotationKeepsTheAngleUnderAnOffCentreHit) {
    for (bool freeze : {true, false}) {
        Object* target = Box("target", {0, 0}, {0.6f, 0.6f}, true);
        Rb(target)->SetFreezeRotation(freeze);
        // The shot flies at y = 0.25, inside the box's half height of 0.3 but well off its centre,
        // so the push also has a turning effect.
        Object* shot = Disc("shot", {-1, 0.25f}, 0.1f, true);
        Rb(shot)->SetVelocity({8, 0});
        Steps(30);
        // Without this check a miss would let the frozen case pass, since an untouched box has
        // angle 0 too.
        ASSERT_GT(Rb(target)->Velocity().x, 0.5f) << "the shot hit";
        if (freeze) {
            EXPECT_EQ(target->Angle(), 0.0f);
            EXPECT_EQ(Rb(target)->AngularVelocity(), 0.0f);
        } else {
            EXPECT_GT(std::fabs(target->Angle()), 1.0f) << "the same hit turns a free body";
        }
        target->Destroy();
        shot->Destroy();
        Steps(1);
    }
}

TEST_F(PhysicsTest, ABulletAtFortyUnitsPerSecondDoesNotPassThroughACoinOrABorder) {
    struct Case {
        const char* target;
        CollisionDetectionMode2D mode;
        bool passes;
    };
    // From x = -1.3 at 0.8 units a step the striker's centre lands at -0.5 and
    // 0.3: both clear of a coin at 0, so only a swept test sees the impact.
    const Case cases[] = {{"coin", CollisionDetectionMode2D::Continuous, false},
                          {"coin", CollisionDetectionMode2D::Discrete, true},
                          {"border", CollisionDetectionMode2D::Continuous, false}};
    for (const Case& c : cases) {
        bool coin = std::string(c.target) == "coin";
        Object* target = coin ? Disc("coin", {0, 0}, 0.105f, true) : Box("border", {0, 0}, {0.2f, 5});
        Object* striker = Disc("striker", {-1.3f, 0}, 0.14f, true);
        Rb(striker)->SetCollisionDetection(c.mode);
        Rb(striker)->SetVelocity({40, 0});
        auto* rec = Record(striker);
        Steps(3);
        // Measured against where the target is now, because a coin that was hit has moved on.
        // Unhindered, the striker would end at -1.3 + 3 * 0.8 = 1.1.
        bool passed = striker->Position().x > target->Position().x;
        EXPECT_EQ(passed, c.passes) << c.target << " mode " << static_cast<int>(c.mode);
        EXPECT_EQ(rec->Count(std::string("hit:") + c.target), c.passes ? 0 : 1);
        if (coin && !c.passes) {
            EXPECT_GT(Rb(target)->Velocity().x, 10.0f);
        }
        target->Destroy();
        striker->Destroy();
        Steps(1);
    }
}
