#pragma once
// The Box2D world of one engine, installed as its physics back end the first
// time a Rigidbody2D or collider wakes. Components register here; Step runs
// the whole physics phase of a fixed step.
//
// Box2D is only ever changed from the main loop, never from inside its own
// callbacks: the contact listener records, and game code runs after b2World
// ::Step returns. Sleeping is off so resting overlaps keep being reported.
#include <limits>
#include <memory>
#include <utility>
#include <vector>

#include "backends/physics/Physics2D.h"
#include "backends/physics/WorldState.h"
#include "engine/Engine.h"
#include "engine/Handle.h"

class b2Body;
class b2Fixture;
class b2Shape;
class b2World;
struct b2FixtureProxy;

namespace engine {

struct SensorOverlapMemo;  // the sensor overlaps of the last step (PhysicsWorld.cpp)

class PhysicsWorld final : public PhysicsBackend {
public:
    // Velocity and position iterations per step. Box2D's own advice (8, 3) is
    // ample for a flat table: no stacks, at most a ring of touching coins.
    static constexpr int kVelocityIterations = 8;
    static constexpr int kPositionIterations = 3;
    static constexpr int kRecordedRays = 16;
    // Box2D's polygons reach this far beyond their outline (b2_polygonRadius):
    // a circle touches a box that much before its outline.
    static constexpr float kPolygonSkin = 0.01f;

    explicit PhysicsWorld(Engine& engine);
    ~PhysicsWorld() override;

    // The engine's world, made and installed on first use.
    static PhysicsWorld& Of(Engine& engine);
    // The engine's world if it has one.
    static PhysicsWorld* Find(const Engine& engine);
    // The Rigidbody2D whose body an object's colliders join: its own or the
    // nearest ancestor's that currently has a body.
    static Rigidbody2D* NearestBody(const Object& o);

    void Step(float dt) override;
    // A body with any speed, a force waiting, or gravity pulling on it.
    bool Moving() const override;

    // --- Used by the components ---------------------------------------------
    void AddBody(Rigidbody2D& rb);
    void RemoveBody(Rigidbody2D& rb);
    void AddCollider(Collider2D& c);
    // Takes the fixture away; overlapping triggers get their exits now.
    void RemoveCollider(Collider2D& c);
    // Same body, new shape or flags; overlaps carry on if they still overlap.
    void RebuildFixture(Collider2D& c);
    void ApplyMass(Rigidbody2D& rb);
    // Puts a body at a world position to the bit, its object following (a
    // move of the object instead goes through its parents' transforms and
    // comes back a few bits off).
    void PlaceBody(Rigidbody2D& rb, Vector2 position);
    void ApplyMaterial(Collider2D& c);

    // --- A world made afresh ------------------------------------------------------
    // Makes the Box2D world anew from where everything stands: every body in
    // this world's order with its position, speed and settings, then every
    // fixture in the colliders' order, as built. Box2D's state after a step
    // hangs on its history (the order its contacts were found in, the shape of
    // its tree, the impulses it carries over), so two worlds step alike only
    // from alike beginnings: rebuilt, a world's next steps depend on nothing
    // but its bodies and colliders as they stand. Touching trigger pairs and
    // forces waiting carry over.
    void Rebuild();
    // Everything a world holds, as plain values: every body in this world's
    // order with its place, speed and settings, every collider in the
    // colliders' order with its built shape (in its body's frame), and the
    // touching trigger pairs. What a copy is made from and what a saved table
    // holds.
    WorldState Capture();
    // Makes the bodies and colliders of a captured world in another engine's
    // world (empty until now), in the same order: an object for each body
    // (named and tagged as the original, at its place), each collider as a
    // ShapeCollider2D of its built shape (on its body's object when it sat on
    // the body's own), the touching trigger pairs, and the world rebuilt. Two
    // worlds rebuilt from the same state step alike to the bit. Returns the
    // made bodies and colliders by their index in the state.
    struct Restored {
        std::vector<Rigidbody2D*> bodies;
        std::vector<Collider2D*> colliders;
    };
    static Restored Restore(Engine& target, const WorldState& state);
    // The order a world is made and captured in: the bodies by their objects'
    // names; the colliders by their body in that order (the static body
    // first), then by their objects' names.
    std::vector<Rigidbody2D*> CanonicalBodies() const;
    std::vector<Collider2D*> CanonicalColliders(const std::vector<Rigidbody2D*>& bodies) const;

    // --- Queries ---------------------------------------------------------------
    std::vector<RaycastHit2D> RaycastAll(Vector2 origin, Vector2 direction, float distance);

    // The first collider a circle of `radius` moving from `origin` along
    // `direction` (up to `distance`) touches, by the shapes Box2D holds: a
    // circle when the centres come within the sum of the radii, a box when the
    // centre comes within the radius of its outline plus the polygon's skin
    // (Box2D's contact distance), so a circle placed at the answer touches and
    // overlaps nothing it met. Whatever sits on `except`'s body is passed
    // over, and so is what `accept` refuses (without one: triggers). One the circle
    // already overlaps is a touch at distance 0 when the direction heads into
    // it and passed over when it leads out. Equal distances go to the earlier
    // collider in this world's order. False, and a warning for a bad cast, when
    // nothing is met.
    using ColliderFilter = bool (*)(const Collider2D& c, const void* context);
    bool CircleCast(Vector2 origin, float radius, Vector2 direction, CircleCastHit2D& hit,
                    const Rigidbody2D* except = nullptr,
                    float distance = std::numeric_limits<float>::infinity(), ColliderFilter accept = nullptr,
                    const void* context = nullptr);

    // Many casts over a world that stands still between them (a planning search)
    // need not pay for what RaycastAll does before each one. The caller syncs
    // once (SyncForQueries), finds the box that ends the rays once (Bounds), and
    // casts with a RayVisitor that keeps what it needs and clips the ray, so
    // nothing is collected or sorted. Fed to a visitor that keeps every hit and
    // orders the ray part by distance (stable), a cast gives RaycastAll's answer.
    struct Bounds {
        Vector2 lower, upper;
        bool any = false;
        void Add(const Bounds& b) {
            if (!b.any) return;
            if (!any) {
                *this = b;
                return;
            }
            // As b2AABB::Combine (b2Min and b2Max: the left one unless the right one is beyond it).
            lower = {lower.x < b.lower.x ? lower.x : b.lower.x, lower.y < b.lower.y ? lower.y : b.lower.y};
            upper = {upper.x > b.upper.x ? upper.x : b.upper.x, upper.y > b.upper.y ? upper.y : b.upper.y};
        }
    };
    class RayVisitor {
    public:
        virtual ~RayVisitor() = default;
        // A collider that contains the origin: a hit at distance 0 with the
        // origin as its point, reported first, in query order. False when the
        // cast needs to go no further.
        virtual bool AtOrigin(Collider2D& c) = 0;
        // A collider the ray enters, `fraction` of the way along it, in Box2D's
        // order (not nearest first). Returns the fraction beyond which nothing
        // more is wanted: 1 for all of it, a hit's own fraction for nearer hits
        // only, 0 to stop. Colliders already met at the origin are not repeated.
        virtual float OnRay(Collider2D& c, Vector2 point, float distance, float fraction) = 0;
    };
    const std::vector<Collider2D*>& Colliders() const { return m_colliders; }
    const std::vector<Rigidbody2D*>& Bodies() const { return m_bodies; }
    // Moves made by code since the last step reach the bodies, as before a RaycastAll.
    void SyncForQueries() { SyncIn(); }
    // The box around every fixture but those on `except`'s body (null: all of them).
    Bounds FixtureBounds(const Rigidbody2D* except = nullptr) const;
    // The box around the fixtures on one body, as they stand now.
    Bounds BodyBounds(const Rigidbody2D& body) const;
    // One cast, ended where it leaves `bounds` (plus one unit) or at `distance`,
    // exactly as RaycastAll ends it. Warns and casts nothing for a bad ray.
    void CastRay(Vector2 origin, Vector2 direction, const Bounds& bounds, RayVisitor& visitor,
                 float distance = std::numeric_limits<float>::infinity());
    // Puts a body where the next sync would put it if its object stood at
    // `position` (with the object's own angle), leaving the object alone. A
    // search that tries many places for one body leaves Box2D exactly as
    // moving the object to each place and querying would; moving the object to
    // the place finally chosen brings the two together again.
    //
    // Each place moves the body's proxies in the broad phase at once, as
    // b2Body::SetTransform would (the same boxes, the same tree updates and
    // moves buffered), but the body's own transform is written only when
    // something asks for the body (SettlePlacedBody): a search of many places
    // pays for the transform, its rotation and the fixtures' walk once.
    void PlaceBodyForQueries(Rigidbody2D& rb, Vector2 position);
    // Writes the transform of a body placed for queries. Everything here that
    // reads or changes bodies does it first (a cast through the tree too, which
    // may meet the placed body), and so do Rigidbody2D's reads; a cast over a
    // snapshot need not (the body it excepts is the one that moves).
    void SettlePlacedBody() const {
        if (m_placed.body) SettlePlaced();
    }

    // Every fixture of the world as it stands, but those on one body: a search
    // in which only that body moves between its casts (the striker's places)
    // can cast over this picture instead of through Box2D's tree. The circles'
    // tests are Box2D's own arithmetic, done in a flat loop; other shapes ask
    // their fixture. Nothing in it may move or leave the world while it is used.
    class ShapeSnapshot {
    public:
        static constexpr size_t kLanes = 4;  // circles tested four at a time
        bool Empty() const { return m_circleColliders.empty() && m_others.empty(); }

    private:
        friend class PhysicsWorld;
        // Circles as Box2D places them (the body's transform applied to the
        // shape's centre) with their squared radius, padded to whole lanes.
        std::vector<float> m_x, m_y, m_rr;
        std::vector<Collider2D*> m_circleColliders;
        struct Other {
            b2Fixture* fixture;
            Collider2D* collider;
            Vector2 lower, upper;  // the fixture's box
        };
        std::vector<Other> m_others;
        // Scratch of one cast: the circles over the origin and those the ray
        // may enter (a bit each, 64 circles to a word); per circle, the
        // discriminant and s.r.
        mutable std::vector<uint64_t> m_insideBits, m_mayHitBits;
        mutable std::vector<float> m_sigma, m_c;
        mutable std::vector<uint8_t> m_otherInside;  // the other shapes beyond the 64th
    };
    ShapeSnapshot Snapshot(const Rigidbody2D* except) const;
    // The same, into a snapshot taken before (its room is used again).
    void Snapshot(const Rigidbody2D* except, ShapeSnapshot& into) const;
    // CastRay over a snapshot: the visitor hears of the same colliders, with
    // the same points, distances and fractions as CastRay would tell it (but
    // none on the excepted body), in the snapshot's order instead of Box2D's.
    // An answer that hangs on the order of equal hits is the caller's to
    // settle with CastRay.
    void CastRay(const ShapeSnapshot& shapes, Vector2 origin, Vector2 direction, const Bounds& bounds,
                 RayVisitor& visitor, float distance = std::numeric_limits<float>::infinity());
    std::vector<DebugShape> DebugShapes() const;
    Vector2 Gravity() const;
    void SetGravity(Vector2 g);
    b2World& Native() {
        SettlePlacedBody();
        return *m_world;
    }

private:
    class Listener;
    struct TriggerPair {
        // The pair's identity and order: when each collider joined this world,
        // the earlier first. Two runs of the same match join their colliders in
        // the same order, so they order simultaneous trigger events alike; which
        // of two pieces dropping in one step drops first decides the rules'
        // outcome. Neither addresses nor handle slots would do: slots are handed
        // back and out again in whatever order the process freed them before,
        // so they hang on every match played earlier and on what other code made.
        uint64_t keyA, keyB;
        Collider2D* a;
        Collider2D* b;
        Ref<Collider2D> refA, refB;
        bool announced = false;  // enter sent; an exit is owed when it ends
        bool operator<(const TriggerPair& o) const {
            return keyA < o.keyA || (keyA == o.keyA && keyB < o.keyB);
        }
        bool SameAs(const TriggerPair& o) const { return keyA == o.keyA && keyB == o.keyB; }
    };
    struct PendingCollision {
        Ref<Collider2D> a, b;
        Vector2 relativeVelocity;  // a's point velocity minus b's
        Vector2 point;
    };
    struct RayRecord {
        Vector2 origin, end;
        std::vector<Vector2> hits;
    };

    void SyncIn();
    void NewWorld();
    void SyncBody(Rigidbody2D& rb);
    void SettlePlaced() const;
    void WriteBack();
    void WriteBack(Rigidbody2D& rb);
    void CollectTriggerPairs();
    void Dispatch();
    void CreateFixture(Collider2D& c);
    // The fixture of a collider's built shape, on the given body.
    void MakeFixture(Collider2D& c, b2Body& body);
    void DestroyFixture(Collider2D& c);
    ColliderShape ShapeInBodyFrame(const Collider2D& c, const b2Body& body) const;
    void RemoveColliderQuiet(Collider2D& c, std::vector<TriggerPair>& ended);
    TriggerPair* FindPair(const TriggerPair& key);
    void TakePairsOf(const Collider2D& c, std::vector<TriggerPair>& out);
    void SendExits(const std::vector<TriggerPair>& ended);
    void RecordRay(Vector2 origin, Vector2 end, const std::vector<RaycastHit2D>& hits);
    // The point query and the ray cast of CastRay and RaycastAll; `dir` is a unit vector.
    void Cast(Vector2 origin, Vector2 dir, float length, RayVisitor& visitor);

    Engine& m_engine;
    std::unique_ptr<b2World> m_world;
    std::unique_ptr<Listener> m_listener;
    b2Body* m_static = nullptr;  // one body for every collider without a Rigidbody2D
    std::vector<Rigidbody2D*> m_bodies;
    std::vector<Collider2D*> m_colliders;
    uint64_t m_joins = 0;              // colliders that joined so far: the next one's order
    std::vector<TriggerPair> m_pairs;  // touching trigger pairs, sorted
    // Per-step scratch, kept to reuse its storage.
    std::vector<TriggerPair> m_found, m_entered, m_exited, m_staying;
    // The sensor overlaps CollectTriggerPairs worked out, for Box2D's test of
    // the same pairs at the start of the next step (see b2TestOverlap).
    std::unique_ptr<SensorOverlapMemo> m_overlaps;
    std::vector<PendingCollision> m_collisions, m_dispatching;
    std::vector<RayRecord> m_rays;  // ring of the last kRecordedRays
    size_t m_nextRay = 0;
    // The body placed for queries whose transform is still to be written, and
    // its proxies in fixture order (nothing may change its fixtures meanwhile:
    // whatever would settles it first).
    struct Placed {
        Rigidbody2D* body = nullptr;
        Vector2 at;
        float angle = 0;
        struct Proxy {
            b2FixtureProxy* proxy;
            const b2Shape* shape;
        };
        std::vector<Proxy> proxies;
    };
    mutable Placed m_placed;
};

}  // namespace engine
