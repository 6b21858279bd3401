// Casts over a snapshot of the world's shapes against the same casts through
// Box2D's tree: the same colliders with the same bits, in any order.
#include <cstring>
#include <sstream>

#include "PhysicsTestUtil.h"
#include "platform/Random.h"
#include "platform/physics/PhysicsWorld.h"

using namespace engine;

namespace {

// Every report of a cast, written bit for bit, and sorted: the order is the
// one thing the two casts may differ in.
struct Every final : PhysicsWorld::RayVisitor {
    std::vector<std::string> seen;
    float clipAt = 1.0f;  // below 1: clip at the nearest hit, as a search does
    float nearest = 1.0f;
    std::string best;
    bool AtOrigin(Collider2D& c) override {
        seen.push_back("in " + c.GetObject().name);
        return true;
    }
    float OnRay(Collider2D& c, Vector2 point, float distance, float fraction) override {
        std::ostringstream s;
        uint32_t bits[4];
        std::memcpy(&bits[0], &point.x, 4);
        std::memcpy(&bits[1], &point.y, 4);
        std::memcpy(&bits[2], &distance, 4);
        std::memcpy(&bits[3], &fraction, 4);
        s << c.GetObject().name << ' ' << bits[0] << ' ' << bits[1] << ' ' << bits[2] << ' ' << bits[3];
        if (clipAt < 1.0f) {
            // Only the nearest survives a clip; what is reported beyond it depends on the order.
            if (best.empty() || fraction < nearest) {
                best = s.str();
                nearest = fraction;
            }
            return nearest;
        }
        seen.push_back(s.str());
        return 1.0f;
    }
    std::vector<std::string> Sorted() {
        if (!best.empty()) seen.push_back(best);
        std::sort(seen.begin(), seen.end());
        return seen;
    }
};

}  // namespace

TEST_F(PhysicsTest, CastsOverASnapshotReportWhatTheTreeReportsButTheExceptedBody) {
    // Pieces on bodies (one turned, one with an offset child collider), loose
    // discs and triggers, turned boxes, and a moving body the snapshot leaves out.
    Random r(5);
    for (int i = 0; i < 24; ++i) {
        Object* d = Disc("disc" + std::to_string(i), {r.Range(-3.0f, 3.0f), r.Range(-3.0f, 3.0f)},
                         r.Range(0.1f, 0.6f), i % 3 != 0);
        if (i % 4 == 1) Col(d)->SetIsTrigger(true);
        if (i % 5 == 2) d->SetAngle(r.Range(0.0f, 360.0f));
    }
    Object* parent = Disc("parent", {1.3f, -0.7f}, 0.3f, true);
    parent->SetAngle(33);
    Object* child = Disc("child", {1.8f, -0.2f}, 0.2f, false, parent);
    Col(child)->SetOffset({0.05f, 0.1f});
    for (int i = 0; i < 4; ++i) {
        Object* b = Box("box" + std::to_string(i), {r.Range(-3.0f, 3.0f), r.Range(-3.0f, 3.0f)},
                        {r.Range(0.2f, 2.0f), r.Range(0.2f, 0.8f)});
        b->SetAngle(r.Range(0.0f, 90.0f));
    }
    Object* mover = Disc("mover", {0, -3.5f}, 0.3f, true);
    Steps(1);

    PhysicsWorld& world = PhysicsWorld::Of(eng);
    world.SyncForQueries();
    const PhysicsWorld::ShapeSnapshot shapes = world.Snapshot(Rb(mover));
    const PhysicsWorld::Bounds bounds = world.FixtureBounds();
    int inside = 0, hits = 0;
    for (int ray = 0; ray < 400; ++ray) {
        // Some rays start on a piece's centre, inside it; the rest anywhere.
        Vector2 from{r.Range(-3.5f, 3.5f), r.Range(-3.5f, 3.5f)};
        if (ray % 4 == 0) from = eng.Find("disc" + std::to_string(ray % 24))->Position().XY();
        const Vector2 dir{r.Range(-1.0f, 1.0f), r.Range(-1.0f, 1.0f)};
        if (dir.SqrLength() < 1e-4f) continue;
        // The mover stands somewhere else for each ray, as the striker does in a search.
        world.PlaceBodyForQueries(*Rb(mover), {r.Range(-3.0f, 3.0f), r.Range(-3.0f, 3.0f)});
        for (float clip : {1.0f, 0.5f}) {
            Every tree, snap;
            tree.clipAt = snap.clipAt = clip;
            world.CastRay(from, dir, bounds, tree);
            world.CastRay(shapes, from, dir, bounds, snap);
            std::vector<std::string> a = tree.Sorted(), b = snap.Sorted();
            a.erase(std::remove_if(a.begin(), a.end(),
                                   [](const std::string& e) { return e.find("mover") != std::string::npos; }),
                    a.end());
            if (clip < 1.0f && tree.best.find("mover") != std::string::npos)
                continue;  // the mover was nearest
            EXPECT_EQ(a, b) << "ray " << ray << " clip " << clip;
            inside += std::count_if(b.begin(), b.end(), [](const std::string& e) { return e[0] == 'i'; }) > 0;
            hits += static_cast<int>(b.size());
        }
    }
    // The rays are worth comparing: many start inside a shape, and they meet plenty.
    EXPECT_GE(inside, 100);
    EXPECT_GE(hits, 1000);
}
