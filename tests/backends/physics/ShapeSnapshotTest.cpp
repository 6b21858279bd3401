// Casts over a snapshot of the world's shapes against the same casts through
// Box2D's tree: the same colliders with the same bits, in any order.
#include <cstring>
#include <sstream>

#include "PhysicsTestUtil.h"
#include "backends/physics/PhysicsWorld.h"
#include "engine/Random.h"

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

struct Counts {
    int inside = 0, hits = 0;
};

// Random rays cast through the tree and over the snapshot, whole and clipped
// at the nearest hit, must report the same; `mover` (left out of the
// snapshot) stands somewhere else for each ray, as the striker does in a search.
Counts CastBoth(PhysicsWorld& world, const PhysicsWorld::ShapeSnapshot& shapes, Object* mover, Random& r,
                int rays, const std::vector<Object*>& starts) {
    const PhysicsWorld::Bounds bounds = world.FixtureBounds();
    Counts n;
    for (int ray = 0; ray < rays; ++ray) {
        // Some rays start on a piece's centre, inside it; the rest anywhere.
        Vector2 from{r.Range(-3.5f, 3.5f), r.Range(-3.5f, 3.5f)};
        if (ray % 4 == 0) from = starts[static_cast<size_t>(ray) % starts.size()]->Position().XY();
        const Vector2 dir{r.Range(-1.0f, 1.0f), r.Range(-1.0f, 1.0f)};
        if (dir.SqrLength() < 1e-4f) continue;
        world.PlaceBodyForQueries(*mover->GetComponent<Rigidbody2D>(),
                                  {r.Range(-3.0f, 3.0f), r.Range(-3.0f, 3.0f)});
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
            n.inside +=
                std::count_if(b.begin(), b.end(), [](const std::string& e) { return e[0] == 'i'; }) > 0;
            n.hits += static_cast<int>(b.size());
        }
    }
    return n;
}

}  // namespace

TEST_F(PhysicsTest, CastsOverASnapshotReportWhatTheTreeReportsButTheExceptedBody) {
    // Pieces on bodies (one turned, one with an offset child collider), loose
    // discs and triggers, turned boxes, and a moving body the snapshot leaves out.
    Random r(5);
    std::vector<Object*> discs;
    for (int i = 0; i < 24; ++i) {
        Object* d = Disc("disc" + std::to_string(i), {r.Range(-3.0f, 3.0f), r.Range(-3.0f, 3.0f)},
                         r.Range(0.1f, 0.6f), i % 3 != 0);
        if (i % 4 == 1) Col(d)->SetIsTrigger(true);
        if (i % 5 == 2) d->SetAngle(r.Range(0.0f, 360.0f));
        discs.push_back(d);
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
    const Counts n = CastBoth(world, shapes, mover, r, 400, discs);
    // The rays are worth comparing: many start inside a shape, and they meet plenty.
    EXPECT_GE(n.inside, 100);
    EXPECT_GE(n.hits, 1000);
}

// A search takes its snapshot into the one the last search took: what the
// world held then (more circles than one word of bits, a box, a body that
// moved on) is gone from it, and what came since is in.
TEST_F(PhysicsTest, ASnapshotTakenAgainPicturesTheWorldAsItIsNow) {
    Random r(9);
    std::vector<Object*> discs;
    for (int i = 0; i < 90; ++i)
        discs.push_back(Disc("disc" + std::to_string(i), {r.Range(-3.0f, 3.0f), r.Range(-3.0f, 3.0f)},
                             r.Range(0.05f, 0.3f), i % 2 == 0));
    Object* box = Box("box", {0.5f, 0.5f}, {1.5f, 0.4f});
    Object* mover = Disc("mover", {0, -3.5f}, 0.3f, true);
    Steps(1);
    PhysicsWorld& world = PhysicsWorld::Of(eng);
    world.SyncForQueries();
    PhysicsWorld::ShapeSnapshot shapes = world.Snapshot(Rb(mover));
    const Counts before = CastBoth(world, shapes, mover, r, 100, discs);
    EXPECT_GE(before.hits, 300);

    // Most of the discs leave, the box too; the rest move; new ones and a turned box come.
    for (size_t i = 0; i < discs.size(); ++i) {
        if (i % 3 != 0) {
            discs[i]->Destroy();
        } else {
            discs[i]->SetPosition(Vector2{r.Range(-3.0f, 3.0f), r.Range(-3.0f, 3.0f)});
        }
    }
    box->Destroy();
    Steps(1);
    std::vector<Object*> now;
    for (size_t i = 0; i < discs.size(); i += 3) now.push_back(discs[i]);
    for (int i = 0; i < 5; ++i)
        now.push_back(
            Disc("new" + std::to_string(i), {r.Range(-3.0f, 3.0f), r.Range(-3.0f, 3.0f)}, 0.4f, true));
    Box("turned", {-1.0f, 1.0f}, {2.0f, 0.3f})->SetAngle(30);
    Steps(1);
    world.SyncForQueries();
    world.Snapshot(Rb(mover), shapes);
    const Counts after = CastBoth(world, shapes, mover, r, 400, now);
    EXPECT_GE(after.inside, 50);
    EXPECT_GE(after.hits, 800);
}
