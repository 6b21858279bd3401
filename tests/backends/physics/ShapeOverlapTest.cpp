// Our b2TestOverlap (PhysicsWorld.cpp: a short way for two circles, the library's
// own body for the rest) against the shared library's, called by its address in
// the library: the same answer for every pair, right at the edge of touching too.
#include <box2d/box2d.h>
#include <dlfcn.h>

#include <cfloat>
#include <cmath>
#include <string>

#include "PhysicsTestUtil.h"
#include "engine/Random.h"

namespace {

using Overlap = bool (*)(const b2Shape*, int32, const b2Shape*, int32, const b2Transform&,
                         const b2Transform&);
constexpr const char* kSymbol = "_Z13b2TestOverlapPK7b2ShapeiS1_iRK11b2TransformS4_";

Overlap LibraryOverlap() {
    void* lib = dlopen("libbox2d.so.2.4.1", RTLD_NOW | RTLD_NOLOAD);
    return lib ? reinterpret_cast<Overlap>(dlsym(lib, kSymbol)) : nullptr;
}

std::string ModuleOf(const void* address) {
    Dl_info info{};
    return dladdr(address, &info) && info.dli_fname ? info.dli_fname : "";
}

b2Transform At(float x, float y, float degrees) {
    return b2Transform({x, y}, b2Rot(degrees * b2_pi / 180.0f));
}

b2CircleShape Circle(float radius, b2Vec2 centre = {0, 0}) {
    b2CircleShape c;
    c.m_radius = radius;
    c.m_p = centre;
    return c;
}

struct Tally {
    int same = 0, differ = 0, overlapping = 0, apart = 0;
    std::string firstDifference;
};

void Compare(Overlap library, const b2Shape& a, const b2Shape& b, const b2Transform& xa,
             const b2Transform& xb, Tally& t, const std::string& what) {
    const bool ours = b2TestOverlap(&a, 0, &b, 0, xa, xb);
    const bool theirs = library(&a, 0, &b, 0, xa, xb);
    (ours == theirs ? t.same : t.differ)++;
    (theirs ? t.overlapping : t.apart)++;
    if (ours != theirs && t.firstDifference.empty()) t.firstDifference = what;
}

}  // namespace

TEST(ShapeOverlap, TheLibrarysOwnCallsTakeOurs) {
    // Box2D's contact update calls it through its procedure linkage table, so
    // one definition outside the library serves every caller in the process.
    void* fromProcess = dlsym(RTLD_DEFAULT, kSymbol);
    ASSERT_NE(fromProcess, nullptr);
    EXPECT_EQ(ModuleOf(fromProcess).find("libbox2d"), std::string::npos) << ModuleOf(fromProcess);
    Overlap library = LibraryOverlap();
    ASSERT_NE(library, nullptr);
    EXPECT_NE(ModuleOf(reinterpret_cast<void*>(library)).find("libbox2d"), std::string::npos);
}

// Two circles on turned, moved bodies, their centres off the bodies' origins:
// a sweep of gaps across the edge of touching (a few units in the last place
// either side of the radii's sum and of Box2D's 10 epsilon tolerance), circles
// of no size at all about Box2D's epsilon, centres that coincide, and far
// places where the float grid is coarse.
TEST(ShapeOverlap, TwoCirclesAnswerAsTheLibraryDoes) {
    Overlap library = LibraryOverlap();
    ASSERT_NE(library, nullptr);

    struct Fixed {
        const char* what;
        float rA, rB;
        b2Vec2 pA, pB;
        b2Transform xa, xb;
    };
    const float eps = b2_epsilon;
    const Fixed fixed[] = {
        {"centres together", 1, 1, {0, 0}, {0, 0}, At(0, 0, 0), At(0, 0, 0)},
        {"touching exactly", 1, 2, {0, 0}, {0, 0}, At(0, 0, 0), At(3, 0, 0)},
        {"one tolerance apart", 0.5f, 0.5f, {0, 0}, {0, 0}, At(0, 0, 0), At(1 + 10 * eps, 0, 0)},
        {"points a hair apart", 0, 0, {0, 0}, {0, 0}, At(0, 0, 0), At(eps * 0.5f, 0, 0)},
        {"points an epsilon apart", 0, 0, {0, 0}, {0, 0}, At(0, 0, 0), At(eps, 0, 0)},
        {"points ten epsilons apart", 0, 0, {0, 0}, {0, 0}, At(0, 0, 0), At(10 * eps, 0, 0)},
        {"far apart", 1, 1, {0, 0}, {0, 0}, At(-100, 0, 0), At(100, 0, 0)},
        {"offset centres, turned bodies", 20, 31, {12, -7}, {-3, 9}, At(40, -25, 37), At(-12, 30, -121)},
        {"far from the origin", 15, 30, {0, 0}, {0, 0}, At(3e5f, -2e5f, 0), At(3e5f + 45, -2e5f, 0)},
    };
    Tally t;
    for (const Fixed& f : fixed) {
        b2CircleShape a = Circle(f.rA, f.pA), b = Circle(f.rB, f.pB);
        Compare(library, a, b, f.xa, f.xb, t, f.what);
    }
    EXPECT_EQ(t.differ, 0) << t.firstDifference;

    engine::Random random(20240611);
    Tally sweep;
    int nearEdge = 0, nearEdgeOverlapping = 0;
    for (int i = 0; i < 40000; ++i) {
        const bool points = i % 10 == 0;  // circles of no size, gaps about Box2D's epsilon
        const float rA = points ? 0.0f : random.Range(0.05f, 40.0f);
        const float rB = points ? 0.0f : random.Range(0.05f, 40.0f);
        const float scale = i % 7 == 0 ? 5000.0f : 300.0f;
        b2Transform xa =
            At(random.Range(-scale, scale), random.Range(-scale, scale), random.Range(-180.0f, 180.0f));
        b2CircleShape a = Circle(rA, {random.Range(-30.0f, 30.0f), random.Range(-30.0f, 30.0f)});
        b2CircleShape b = Circle(rB, {random.Range(-30.0f, 30.0f), random.Range(-30.0f, 30.0f)});
        const float bodyAngle = random.Range(-180.0f, 180.0f);
        // The gap wanted between the surfaces: on the edge, at the tolerance, or anywhere.
        const float edges[] = {0.0f, 10 * eps, eps, -rA - rB};
        const int pick = random.Range(0, 6);
        const float gap = pick < 4 ? edges[pick] : random.Range(-2.0f * (rA + rB), 4.0f);
        const int ulps = random.Range(-8, 9);
        float reach = rA + rB + gap;
        for (int k = 0; k < std::abs(ulps); ++k) reach = std::nextafter(reach, ulps > 0 ? FLT_MAX : -FLT_MAX);
        const float dir = random.Range(-180.0f, 180.0f) * b2_pi / 180.0f;
        // Put b's body so that its circle's centre lies `reach` from a's centre.
        const b2Vec2 centreA = b2Mul(xa, a.m_p);
        const b2Vec2 want = centreA + reach * b2Vec2(std::cos(dir), std::sin(dir));
        const b2Rot q(bodyAngle * b2_pi / 180.0f);
        const b2Transform xb(want - b2Mul(q, b.m_p), q);
        Compare(library, a, b, xa, xb, sweep, "sweep case " + std::to_string(i));
        if (pick < 3) {
            ++nearEdge;
            nearEdgeOverlapping += library(&a, 0, &b, 0, xa, xb);
        }
    }
    EXPECT_EQ(sweep.differ, 0) << sweep.firstDifference;
    // The sweep really sits on the edge: both answers come up there, often.
    EXPECT_GT(nearEdgeOverlapping, nearEdge / 5);
    EXPECT_LT(nearEdgeOverlapping, nearEdge * 4 / 5);
}

// A circle and a polygon are answered without the library only well clear of the
// edge of touching: circles put at the sum of the radii and a little more or less
// from a turned box's edges and corners (inside the band the library answers, and
// either side of it the answer must not change), centres inside, far away, and
// on bodies far from the origin, with the polygon first or second.
TEST(ShapeOverlap, CirclesAndPolygonsAnswerAsTheLibraryDoes) {
    Overlap library = LibraryOverlap();
    ASSERT_NE(library, nullptr);
    engine::Random random(4242);
    Tally t;
    for (int i = 0; i < 30000; ++i) {
        b2PolygonShape box;
        const float hx = random.Range(0.02f, 3.0f), hy = random.Range(0.02f, 3.0f);
        box.SetAsBox(hx, hy, {random.Range(-1.0f, 1.0f), random.Range(-1.0f, 1.0f)},
                     random.Range(-3.0f, 3.0f));
        const float scale = i % 5 == 0 ? 2000.0f : 10.0f;
        const b2Transform xp =
            At(random.Range(-scale, scale), random.Range(-scale, scale), random.Range(-180.0f, 180.0f));
        b2CircleShape circle = Circle(random.Range(0.005f, 1.5f), {random.Range(-0.5f, 0.5f), 0.3f});
        const float reach = circle.m_radius + box.m_radius;
        // A spot on the box's outline in its own frame, and the way out from it.
        const int k = random.Range(0, box.m_count);
        const b2Vec2 a = box.m_vertices[k], b = box.m_vertices[(k + 1) % box.m_count];
        b2Vec2 spot, out;
        if (i % 3 == 0) {  // a corner: any way out between its two edges' normals
            const float w = random.Value();
            spot = b;
            out = (1 - w) * box.m_normals[k] + w * box.m_normals[(k + 1) % box.m_count];
            out.Normalize();
        } else {
            spot = a + random.Value() * (b - a);
            out = box.m_normals[k];
        }
        const float gaps[] = {0.0f, 1e-4f, -1e-4f, 2e-3f, -2e-3f, 0.02f, -0.02f, 0.3f, -0.3f};
        const int pick = random.Range(0, 11);
        float gap = pick < 9 ? gaps[pick] : random.Range(-reach - hx - hy, 3.0f);
        if (pick < 7)
            gap *= 1.0f + std::fabs(xp.p.x) / 100.0f;  // the band grows with the distance from the origin
        const b2Vec2 centre = b2Mul(xp, spot + (reach + gap) * out);
        const b2Rot q(random.Range(-3.0f, 3.0f));
        const b2Transform xc(centre - b2Mul(q, circle.m_p), q);
        if (i % 2 == 0)
            Compare(library, circle, box, xc, xp, t, "circle first, case " + std::to_string(i));
        else
            Compare(library, box, circle, xp, xc, t, "polygon first, case " + std::to_string(i));
    }
    EXPECT_EQ(t.differ, 0) << t.firstDifference;
    EXPECT_GT(t.overlapping, 8000);
    EXPECT_GT(t.apart, 8000);
}

// Anything else takes the library's own way: polygons and edges, against
// circles and against each other, overlapping or not.
TEST(ShapeOverlap, OtherShapesAnswerAsTheLibraryDoes) {
    Overlap library = LibraryOverlap();
    ASSERT_NE(library, nullptr);
    b2PolygonShape box, turned;
    box.SetAsBox(2, 0.5f);
    turned.SetAsBox(1, 3, {0.5f, -0.25f}, 0.6f);
    b2EdgeShape edge;
    edge.SetTwoSided({-2, 0}, {3, 1});
    b2CircleShape circle = Circle(0.75f, {0.2f, -0.1f});
    const b2Shape* shapes[] = {&box, &turned, &edge, &circle};

    engine::Random random(77);
    Tally t;
    for (int i = 0; i < 6000; ++i) {
        const b2Shape* a = shapes[random.Range(0, 4)];
        const b2Shape* b = shapes[random.Range(0, 3)];  // never two circles
        b2Transform xa =
            At(random.Range(-3.0f, 3.0f), random.Range(-3.0f, 3.0f), random.Range(-180.0f, 180.0f));
        b2Transform xb =
            At(random.Range(-3.0f, 3.0f), random.Range(-3.0f, 3.0f), random.Range(-180.0f, 180.0f));
        Compare(library, *a, *b, xa, xb, t, "case " + std::to_string(i));
    }
    EXPECT_EQ(t.differ, 0) << t.firstDifference;
    EXPECT_GT(t.overlapping, 1000);
    EXPECT_GT(t.apart, 1000);
}
