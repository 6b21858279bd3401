// A body placed for queries against Box2D's own move of the body to each
// place (b2Body::SetTransform, as a sync makes it): the broad phase must be
// the same after every place (the tree, each proxy's box, the moves it
// buffered, which the next step's contacts show), and the body itself as soon
// as anything asks for it.
#include <cmath>
#include <limits>
#include <sstream>

#include "../../support/Box2DState.h"
#include "PhysicsTestUtil.h"
#include "backends/physics/BoxCollider2D.h"
#include "backends/physics/CircleCollider2D.h"
#include "backends/physics/PhysicsWorld.h"
#include "engine/Random.h"

using namespace engine;

namespace {

enum class Do {
    Place,         // the mover to `at`
    PlaceOther,    // the second body to `at`
    Turn,          // the mover's object turns by `at.x` degrees (and is not synced)
    CastAtMover,   // a ray through the tree from `at` towards the mover, every hit
    ReadPosition,  // the mover's Rigidbody2D::Position
    SetFreeze,     // the mover's rotation frozen (its mass worked out again)
    Steps,         // `at.x` physics steps
};
struct Action {
    Do what;
    Vector2 at{};
};
struct Case {
    const char* name;
    std::vector<Action> actions;
};

struct Hits final : PhysicsWorld::RayVisitor {
    std::ostringstream out;
    bool AtOrigin(Collider2D& c) override {
        out << "in " << c.GetObject().name << ' ';
        return true;
    }
    float OnRay(Collider2D& c, Vector2 point, float distance, float) override {
        out << c.GetObject().name << ' ';
        box2d_state::Bits(out, b2Vec2(point.x, point.y));
        box2d_state::Bits(out, distance);
        return 1.0f;
    }
};

Object* Disc(Engine& eng, const std::string& name, Vector2 at, float radius, bool body) {
    Object* o = eng.CreateObject(name);
    o->SetPosition(at);
    if (body) o->AddComponent<Rigidbody2D>()->SetGravityScale(0);
    o->AddComponent<CircleCollider2D>()->SetRadius(radius);
    return o;
}

// One run of a case on a table of its own: what Box2D holds after each action
// (only the broad phase and the contacts while a placed body may still wait),
// and what the casts and reads answered. `byLibrary` moves the bodies with
// b2Body::SetTransform instead of placing them.
std::vector<std::string> Play(const Case& c, bool byLibrary) {
    Physics2D::SetGravity({0, 0});
    Engine eng;
    Random r(3);
    for (int i = 0; i < 30; ++i) {
        Object* d = Disc(eng, "disc" + std::to_string(i), {r.Range(-3.0f, 3.0f), r.Range(-3.0f, 3.0f)},
                         r.Range(0.1f, 0.4f), i % 2 == 0);
        if (i % 7 == 3) d->GetComponent<Collider2D>()->SetIsTrigger(true);
    }
    Object* border = eng.CreateObject("border");
    border->SetPosition({0, 3.6f});
    border->AddComponent<BoxCollider2D>()->SetSize({8, 0.4f});
    // The mover has a second fixture (a child collider off its centre) and a turn of its own.
    Object* mover = Disc(eng, "mover", {0, -3.3f}, 0.3f, true);
    mover->SetAngle(20);
    Object* knob = eng.CreateObject("knob", mover);
    knob->SetLocalPosition({0.25f, 0, 0});
    knob->AddComponent<CircleCollider2D>()->SetRadius(0.1f);
    Object* other = Disc(eng, "other", {2.5f, -3.3f}, 0.25f, true);
    eng.RunFrames(2, 0.02);

    PhysicsWorld& world = PhysicsWorld::Of(eng);
    world.SyncForQueries();
    const b2World& box2d = world.Native();  // read below without settling anything
    Rigidbody2D* moverBody = mover->GetComponent<Rigidbody2D>();
    Vector2 moverAt = mover->Position().XY();
    auto place = [&](Object* o, Vector2 at) {
        if (o == mover) moverAt = at;
        auto* rb = o->GetComponent<Rigidbody2D>();
        if (byLibrary)
            static_cast<b2Body*>(rb->NativeBody())->SetTransform({at.x, at.y}, o->Angle() * kDeg2Rad);
        else
            world.PlaceBodyForQueries(*rb, at);
    };
    std::vector<std::string> seen;
    for (const Action& a : c.actions) {
        switch (a.what) {
            case Do::Place:
                place(mover, a.at);
                break;
            case Do::PlaceOther:
                place(other, a.at);
                break;
            case Do::Turn:
                mover->SetAngle(mover->Angle() + a.at.x);
                break;
            case Do::CastAtMover: {
                Hits hits;
                const Vector2 to = moverBody->Position();
                world.CastRay(a.at, to - a.at, world.FixtureBounds(), hits);
                seen.push_back("cast " + hits.out.str());
                break;
            }
            case Do::ReadPosition: {
                std::ostringstream out;
                const Vector2 p = moverBody->Position();
                box2d_state::Bits(out, b2Vec2(p.x, p.y));
                seen.push_back("position " + out.str());
                break;
            }
            case Do::SetFreeze:
                moverBody->SetFreezeRotation(true);
                break;
            case Do::Steps:
                // Where the search ends: the object goes to the last place for real.
                mover->SetPosition(moverAt);
                eng.RunFrames(static_cast<int>(a.at.x), 0.02);
                break;
        }
        const bool waiting = a.what == Do::Place || a.what == Do::PlaceOther || a.what == Do::Turn;
        seen.push_back(waiting ? box2d_state::BroadPhaseOf(box2d) : box2d_state::Of(box2d));
    }
    seen.push_back(box2d_state::Of(world.Native()));
    return seen;
}

}  // namespace

TEST(PlaceBodyForQueries, LeavesBoxTwoDAsTheLibrarysOwnMovesDo) {
    // Steps of 0.02 stay inside the tree's fattened boxes (nothing moves in
    // the tree), steps of 0.3 leave them: each place takes the mover's proxies
    // out of the tree and puts them back.
    std::vector<Action> sweep;
    for (int i = 0; i < 15; ++i) sweep.push_back({Do::Place, {-2.0f + 0.3f * static_cast<float>(i), -3.3f}});
    std::vector<Action> creep;
    for (int i = 0; i < 20; ++i) creep.push_back({Do::Place, {0.02f * static_cast<float>(i), -3.3f}});
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {"a sweep, then steps",
         [&] {
             auto a = sweep;
             a.push_back({Do::Steps, {3, 0}});
             return a;
         }()},
        {"small moves inside the fat box",
         [&] {
             auto a = creep;
             a.push_back({Do::Steps, {2, 0}});
             return a;
         }()},
        {"back and forth over the same places",
         {{Do::Place, {-1, -3.3f}},
          {Do::Place, {1, -3.3f}},
          {Do::Place, {-1, -3.3f}},
          {Do::Place, {1, -3.3f}},
          {Do::Place, {-1, -3.3f}},
          {Do::Steps, {2, 0}}}},
        {"a cast through the tree meets the mover where it was placed",
         {{Do::Place, {0.5f, -1.0f}},
          {Do::CastAtMover, {0.5f, -3.0f}},
          {Do::Place, {-0.7f, 0.4f}},
          {Do::CastAtMover, {3.5f, 0.4f}},
          {Do::Place, {1.5f, -2.0f}},
          {Do::Steps, {2, 0}}}},
        {"the body's place is read where it was placed",
         {{Do::Place, {0.8f, -2.5f}},
          {Do::ReadPosition},
          {Do::Place, {-0.8f, -2.5f}},
          {Do::ReadPosition},
          {Do::Steps, {1, 0}}}},
        {"freezing the rotation works out the mass where the body stands",
         {{Do::Place, {1.2f, -2.8f}}, {Do::SetFreeze}, {Do::Place, {-1.2f, -2.8f}}, {Do::Steps, {2, 0}}}},
        {"the object turned between places",
         {{Do::Place, {0.3f, -3.0f}},
          {Do::Turn, {15, 0}},
          {Do::Place, {0.6f, -3.0f}},
          {Do::Place, {0.9f, -3.0f}},
          {Do::Steps, {2, 0}}}},
        {"two bodies placed in turn",
         {{Do::Place, {0.3f, -3.0f}},
          {Do::PlaceOther, {1.5f, -2.0f}},
          {Do::Place, {-0.3f, -3.0f}},
          {Do::PlaceOther, {2.0f, -1.0f}},
          {Do::Steps, {2, 0}}}},
        {"a place that is not a number, then a real one",
         {{Do::Place, {0.3f, -3.0f}},
          {Do::Place, {nan, -3.0f}},
          {Do::Place, {0.6f, -3.0f}},
          {Do::Steps, {1, 0}}}},
    };
    for (const Case& c : cases) {
        const std::vector<std::string> placed = Play(c, false), moved = Play(c, true);
        ASSERT_EQ(placed.size(), moved.size()) << c.name;
        for (size_t i = 0; i < placed.size(); ++i)
            EXPECT_EQ(placed[i], moved[i]) << c.name << ", after step " << i;
    }
}

namespace {
// The lines of a state that hold the tree: each proxy's fat box and what it meets.
std::string TreeLines(const std::string& state) {
    std::istringstream in(state);
    std::string line, out;
    while (std::getline(in, line))
        if (line.rfind("  proxy", 0) == 0) out += line + '\n';
    return out;
}
}  // namespace

// What the test above compares tells the tree's changes apart: a place far
// off takes the mover's proxies out of the tree and back in elsewhere, a step
// inside the fattened boxes leaves the tree as it was (only the fixtures' own
// boxes follow).
TEST(PlaceBodyForQueries, TheComparedStateTellsAMovedProxyFromOneThatStayed) {
    const std::string before = Play({"none", {}}, false).back();
    const std::string far = Play({"far", {{Do::Place, {2.0f, 1.0f}}}}, false).back();
    const std::string near = Play({"near", {{Do::Place, {0.01f, -3.3f}}}}, false).back();
    EXPECT_NE(TreeLines(far), TreeLines(before));
    EXPECT_EQ(TreeLines(near), TreeLines(before));
    EXPECT_NE(near, before);
}
