// The circle cast: where a moving circle first touches a collider, by the
// shapes Box2D holds.
#include <cmath>
#include <limits>

#include "PhysicsTestUtil.h"
#include "backends/physics/PhysicsWorld.h"
#include "engine/Random.h"

using namespace engine;

namespace {
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kSkin = b2_polygonRadius;  // Box2D's polygons touch this far out
}  // namespace

// The tests here cast from a scene that is built but never stepped, so each piece stands exactly
// where it was put. The mover's body goes into each cast as the one to pass over; otherwise the
// mover's own disc, lying at the start, would be a touch at distance 0.
class CircleCastTest : public PhysicsTest {
protected:
    // A striker-sized mover on a body of its own (cast from, and passed over),
    // a piece ahead, a cushion below, a pocket's trigger and a post to the left.
    void SetUp() override {
        PhysicsTest::SetUp();
        mover = Disc("mover", {0, 0}, 0.1f, true);
        Disc("ahead", {2, 0}, 0.25f, true);
        // The centre is at y -3 and the height 0.2, so the face turned to the origin lies at y
        // -2.9.
        Box("cushion", {0, -3}, {10, 0.2f});
        // Spans x -2.15 to -1.85, between the origin and the post: a cast to the left has to cross
        // it before it can reach the post.
        Col(Disc("pocket", {-2, 0}, 0.15f, false))->SetIsTrigger(true);
        Disc("post", {-3, 0}, 0.1f, false);
    }
    PhysicsWorld& World() { return PhysicsWorld::Of(eng); }
    Object* mover = nullptr;
};

TEST_F(CircleCastTest, FirstTouchOfEachKind) {
    // Along (1, -1) the circle travels sqrt(2) for each unit it drops, so a slanting cast goes
    // that much further to the same face.
    const float diagonal = std::sqrt(2.0f);
    struct Case {
        const char* name;
        Vector2 from, direction;
        float distance = kInf;
        const char* meets;  // null: nothing
        // Measured in world units along the cast, whatever the length of `direction`.
        float at = 0;
        // Left at zero, the normal is checked for unit length but not for where it points.
        Vector2 normal = {};
    };
    const Case cases[] = {
        {.name = "straight at a disc",
         .from = {0, 0},
         .direction = {1, 0},
         .meets = "ahead",
         .at = 1.65f,
         .normal = {-1, 0}},
        {.name = "a cut: off the line of centres",
         .from = {0, 0.3f},
         .direction = {3, 0},  // the direction need not be a unit vector
         .meets = "ahead",
         .at = 2 - std::sqrt(0.35f * 0.35f - 0.3f * 0.3f)},
        {.name = "clear past the disc's edge", .from = {0, 0.36f}, .direction = {1, 0}, .meets = nullptr},
        {.name = "square onto a box's face",
         .from = {0, 0},
         .direction = {0, -1},
         .meets = "cushion",
         .at = 2.9f - 0.1f - kSkin,
         .normal = {0, 1}},
        {.name = "slanting onto a box's face",
         .from = {0, 0},
         .direction = {1, -1},
         .meets = "cushion",
         .at = (2.9f - 0.1f - kSkin) * diagonal,
         .normal = {0, 1}},
        {.name = "a trigger is passed over",
         .from = {0, 0},
         .direction = {-1, 0},
         .meets = "post",
         .at = 2.8f,
         .normal = {1, 0}},
        {.name = "overlapping and heading in: at once",
         .from = {1.7f, 0},
         .direction = {1, 0},
         .meets = "ahead",
         .at = 0},
        {.name = "overlapping and leading out: passed over",
         .from = {1.7f, 0},
         .direction = {-1, 0},
         .meets = "post",
         .at = 4.5f},
        {.name = "short of the disc",
         .from = {0, 0},
         .direction = {1, 0},
         .distance = 1.6f,
         .meets = nullptr},
    };
    for (const Case& c : cases) {
        // The mover lies under the start of each cast, as it would in play, so every case also
        // checks that its body is passed over.
        mover->SetPosition(c.from);
        CircleCastHit2D hit;
        const bool met = World().CircleCast(c.from, 0.1f, c.direction, hit, Rb(mover), c.distance);
        if (!c.meets) {
            EXPECT_FALSE(met) << c.name << ": met " << (met ? hit.object->name : "");
            continue;
        }
        // A miss ends the test here, because the lines below read what the hit holds.
        ASSERT_TRUE(met) << c.name;
        EXPECT_EQ(hit.object->name, c.meets) << c.name;
        EXPECT_NEAR(hit.distance, c.at, 1e-4f) << c.name;
        // Normalized because some cases give longer directions: {3, 0} with a distance of 1.82
        // must end at x 1.82, not 5.46.
        const Vector2 centroid = c.from + c.direction.Normalized() * c.at;
        EXPECT_NEAR(hit.centroid.x, centroid.x, 1e-4f) << c.name;
        EXPECT_NEAR(hit.centroid.y, centroid.y, 1e-4f) << c.name;
        if (c.normal.SqrLength() > 0) {
            EXPECT_NEAR(hit.normal.x, c.normal.x, 1e-4f) << c.name;
            EXPECT_NEAR(hit.normal.y, c.normal.y, 1e-4f) << c.name;
        }
        EXPECT_NEAR(hit.normal.Length(), 1.0f, 1e-5f) << c.name;
        // The point of touch is on the circle at the touch.
        if (c.at > 0) {
            // Left out for a touch at distance 0, where the circle already reaches into the disc
            // and its rim need not be where they meet.
            EXPECT_NEAR((hit.point - hit.centroid).Length(), 0.1f, 1e-4f) << c.name;
        }
    }
}

TEST_F(CircleCastTest, AByBoxCornerIsACircleAroundIt) {
    Box("corner", {3, 0.55f}, {0.2f, 1});  // its lower left corner at (2.9, 0.05)
    CircleCastHit2D hit;
    // At y 0.46 the circle clears "ahead", which needs 0.35, by 0.11, and meets the box's left
    // face well above its corner.
    ASSERT_TRUE(World().CircleCast({0, 0.35f + 0.11f}, 0.1f, {1, 0}, hit, Rb(mover)));
    EXPECT_EQ(hit.object->name, "corner") << "over the disc, onto the box's face";
    EXPECT_NEAR(hit.distance, 2.9f - 0.1f - kSkin, 1e-4f);
    // Starts to the right of "ahead" and runs 0.09 below the corner, so the face is out of reach
    // and the corner alone can stop it.
    ASSERT_TRUE(World().CircleCast({2.5f, -0.04f}, 0.1f, {1, 0}, hit, Rb(mover)));
    EXPECT_EQ(hit.object->name, "corner");
    const float reach = 0.1f + kSkin;
    // The centre stops on a circle of radius `reach` around the corner. With a skin of 0.01 that
    // is sqrt(0.11² - 0.09²) = 0.063 before x 2.9.
    EXPECT_NEAR(hit.centroid.x, 2.9f - std::sqrt(reach * reach - 0.09f * 0.09f), 1e-4f) << "round the corner";
    EXPECT_NEAR((hit.centroid - Vector2{2.9f, 0.05f}).Length(), reach, 1e-4f);
}

TEST_F(CircleCastTest, ACircleAtTheTouchOverlapsNothingAndJustBeyondItOverlapsWhatItMet) {
    // A crowded patch: a ring of discs and a box, cast at from all round.
    std::vector<Vector2> ring;
    // Neighbouring centres are about 0.31 apart, which leaves gaps of 0.1 between the discs: too
    // narrow for the cast circle, 0.28 across, so casts from inside the ring stay in it.
    for (int i = 0; i < 12; ++i) {
        const float a = 2 * kPi * static_cast<float>(i) / 12;
        ring.push_back(Vector2{std::cos(a), std::sin(a)} * 0.6f + Vector2{5, 5});
        Disc("ring" + std::to_string(i), ring.back(), 0.105f, true);
    }
    Box("block", {5.2f, 4.7f}, {0.3f, 0.15f});
    // Cast only from places clear of everything (one that starts overlapping may leave it).
    auto clear = [&](Vector2 p) {
        // 0.245 is a ring disc's radius, 0.105, plus the cast circle's 0.14.
        for (Vector2 c : ring)
            if ((p - c).Length() < 0.245f) return false;
        // Half the block's sides plus 0.15, which is 0.01 more than the cast circle's radius to
        // leave room for the skin around a polygon.
        return std::fabs(p.x - 5.2f) > 0.15f + 0.15f || std::fabs(p.y - 4.7f) > 0.075f + 0.15f;
    };
    Random rng;
    // A fixed seed, so that a cast that fails comes back on the next run.
    rng.Seed(7);
    int touches = 0;
    for (int i = 0; i < 1200; ++i) {
        const Vector2 from{rng.Range(3.6f, 6.4f), rng.Range(3.6f, 6.4f)};
        if (!clear(from)) continue;
        const float a = rng.Range(0.0f, 2 * kPi);
        const Vector2 dir{std::cos(a), std::sin(a)};
        mover->SetPosition(from);
        CircleCastHit2D hit;
        if (!World().CircleCast(from, 0.14f, dir, hit, Rb(mover), 3.0f)) continue;
        ++touches;
        for (Collider2D* c : World().Colliders()) {
            // The cast passes over these, so the circle may well end on top of them.
            if (c == Col(mover) || c->IsTrigger()) continue;
            auto* disc = dynamic_cast<CircleCollider2D*>(c);
            // The block can stop a cast but is not measured itself: the distance between centres
            // tells an overlap for discs alone.
            if (!disc) continue;
            const float apart = (hit.centroid - disc->WorldCenter()).Length();
            EXPECT_GE(apart, 0.14f + disc->WorldRadius() - 1e-4f) << c->GetObject().name << " overlapped";
            if (c == hit.collider) {
                // This bounds the touch from the other side. A circle stopped too late fails the
                // check above; one stopped too early is still clear of the disc 0.002 further on
                // and fails here.
                const float beyond = (hit.centroid + dir * 2e-3f - disc->WorldCenter()).Length();
                EXPECT_LT(beyond, 0.14f + disc->WorldRadius()) << "the touch is the first, not a near miss";
            }
        }
    }
    // Keeps the test from passing on nothing, should nearly every start be skipped or every cast
    // miss.
    EXPECT_GT(touches, 150);
}

// A zero direction, a start and a radius that are not numbers, and a negative radius. The last
// three are aimed at "ahead", so it is the bad value and not an empty path that makes them miss.
TEST_F(CircleCastTest, AnUnusableCastMeetsNothing) {
    CircleCastHit2D hit;
    EXPECT_FALSE(World().CircleCast({0, 0}, 0.1f, {0, 0}, hit, Rb(mover)));
    EXPECT_FALSE(World().CircleCast({NAN, 0}, 0.1f, {1, 0}, hit, Rb(mover)));
    EXPECT_FALSE(World().CircleCast({0, 0}, NAN, {1, 0}, hit, Rb(mover)));
    EXPECT_FALSE(World().CircleCast({0, 0}, -1, {1, 0}, hit, Rb(mover)));
}

TEST_F(CircleCastTest, AFilterDecidesWhatCounts) {
    // Triggers named "pocket" count, everything else does not.
    auto onlyPockets = [](const Collider2D& c, const void*) { return c.GetObject().name == "pocket"; };
    CircleCastHit2D hit;
    // The filter takes the place of the usual choice: the trigger that a plain cast passes over is
    // now met, at 2 - (0.15 + 0.1) = 1.75.
    ASSERT_TRUE(World().CircleCast({0, 0}, 0.1f, {-1, 0}, hit, Rb(mover), kInf, onlyPockets));
    EXPECT_EQ(hit.object->name, "pocket");
    EXPECT_NEAR(hit.distance, 2 - 0.25f, 1e-4f);
    // Without the filter this cast meets "ahead" at 1.65.
    EXPECT_FALSE(World().CircleCast({0, 0}, 0.1f, {1, 0}, hit, Rb(mover), kInf, onlyPockets));
}
