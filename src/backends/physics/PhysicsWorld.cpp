#include "backends/physics/PhysicsWorld.h"

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

#include <box2d/b2_distance.h>
#include <box2d/b2_timer.h>
#include <box2d/box2d.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <bit>
#include <cassert>
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <type_traits>

// --- Box2D's profiling clock, switched off ------------------------------------
//
// b2World::Step times each of its phases and every island with b2Timer (about a
// hundred clock reads a step on our table, where every resting piece is an island
// of its own because sleeping is off) only to fill b2World::GetProfile, which
// nothing of ours reads. Debian ships Box2D as a shared library whose calls to
// b2Timer go through its PLT, so these definitions, linked into the executable,
// take the place of the library's for every caller (ELF symbol interposition):
// the clock costs nothing and every profile number reads zero. They sit in this
// file so that every program using our physics links them: the game, the tests
// and the benchmarks, bench_physics' bare Box2D side included.
// tests/backends/physics/Box2DTimerTest.cpp checks the library really calls them.
b2Timer::b2Timer() : m_start_sec(0), m_start_usec(0) {}

void b2Timer::Reset() {}

float b2Timer::GetMilliseconds() const {
    return 0.0f;
}

// --- Box2D's shape overlap test, with a short way for two circles -------------
//
// Every step tests each sensor contact's shapes twice: Box2D's own contact update
// and CollectTriggerPairs below. Every sensor on our table is a circle, and so is
// nearly everything it meets. The library answers with a full distance query;
// for two circles that query keeps one simplex vertex, the two centres through
// their transforms, and reduces to the sum below: the same operations in the same
// order (Box2D's own inline b2Mul and b2Distance), so the same answer to the bit.
// Interposed as b2Timer is, so the library's contact update takes it too. Anything
// but two circles runs the library's own body of the function unchanged. With
// fused multiply-add available the compiler may fuse b2Mul, which the library
// (built for plain x86-64) does not: then every pair takes the library's way.
//
// A circle against a polygon (a border's box under a guard ring or the striker
// being placed) is answered here only well clear of the edge of touching. The
// library's distance query returns the distance between a point of the polygon
// and the circle's centre, so never less than the true distance, and for a convex
// polygon it finds the nearest point up to rounding (a few units in the last
// place). The true distance is worked out below the same way (zero inside); when
// it is further than a thousandth of the table's scale from the sum of the radii,
// both sides of that band give the same answer, and inside the band the library
// answers.
// tests/backends/physics/ShapeOverlapTest.cpp holds it to the library's answers.
namespace {

// Set when a circle and a polygon are clearly apart or clearly overlapping:
// `overlap` is then the answer.
bool ClearCircleAndPolygon(const b2CircleShape& circle, const b2Transform& xfC, const b2PolygonShape& polygon,
                           const b2Transform& xfP, bool& overlap) {
    const b2Vec2 c = b2MulT(xfP, b2Mul(xfC, circle.m_p));  // the centre in the polygon's frame
    const int32 n = polygon.m_count;
    float separation = -FLT_MAX;
    for (int32 i = 0; i < n; ++i)
        separation = b2Max(separation, b2Dot(polygon.m_normals[i], c - polygon.m_vertices[i]));
    float distance = 0.0f;
    if (separation > 0.0f) {
        distance = FLT_MAX;
        for (int32 i = 0; i < n; ++i) {
            const b2Vec2 a = polygon.m_vertices[i], e = polygon.m_vertices[i + 1 < n ? i + 1 : 0] - a;
            const float ee = b2Dot(e, e);
            const float t = ee > 0.0f ? b2Clamp(b2Dot(c - a, e) / ee, 0.0f, 1.0f) : 0.0f;
            distance = b2Min(distance, b2Distance(c, a + t * e));
        }
    }
    if (!std::isfinite(distance) || !std::isfinite(separation)) return false;
    const float reach = circle.m_radius + polygon.m_radius;
    const float band = 1e-3f * (1.0f + std::fabs(c.x) + std::fabs(c.y) + reach);
    if (distance > reach + band) {
        overlap = false;
        return true;
    }
    if (distance < reach - band) {
        overlap = true;
        return true;
    }
    return false;
}

}  // namespace

namespace {

bool ComputeOverlap(const b2Shape* shapeA, int32 indexA, const b2Shape* shapeB, int32 indexB,
                    const b2Transform& xfA, const b2Transform& xfB) {
#if !defined(__FMA__) && !defined(__FMA4__)
    if (shapeA->GetType() == b2Shape::e_circle && shapeB->GetType() == b2Shape::e_circle) {
        const auto* a = static_cast<const b2CircleShape*>(shapeA);
        const auto* b = static_cast<const b2CircleShape*>(shapeB);
        float distance = b2Distance(b2Mul(xfA, a->m_p), b2Mul(xfB, b->m_p));
        const float rA = a->m_radius, rB = b->m_radius;
        if (distance > rA + rB && distance > b2_epsilon)
            distance -= rA + rB;
        else
            distance = 0.0f;
        return distance < 10.0f * b2_epsilon;
    }
#endif
    bool overlap = false;
    const b2Shape::Type ta = shapeA->GetType(), tb = shapeB->GetType();
    if (ta == b2Shape::e_circle && tb == b2Shape::e_polygon &&
        ClearCircleAndPolygon(*static_cast<const b2CircleShape*>(shapeA), xfA,
                              *static_cast<const b2PolygonShape*>(shapeB), xfB, overlap))
        return overlap;
    if (ta == b2Shape::e_polygon && tb == b2Shape::e_circle &&
        ClearCircleAndPolygon(*static_cast<const b2CircleShape*>(shapeB), xfB,
                              *static_cast<const b2PolygonShape*>(shapeA), xfA, overlap))
        return overlap;
    b2DistanceInput input;
    input.proxyA.Set(shapeA, indexA);
    input.proxyB.Set(shapeB, indexB);
    input.transformA = xfA;
    input.transformB = xfB;
    input.useRadii = true;
    b2SimplexCache cache;
    cache.count = 0;
    b2DistanceOutput output;
    b2Distance(&output, &cache, &input);
    return output.distance < 10.0f * b2_epsilon;
}

// --- Each sensor pair tested once a step ------------------------------------------
//
// CollectTriggerPairs tests every sensor contact where the bodies stand after
// a step; the next b2World::Step begins with its contact update, which tests
// the same contacts again, and unless code moved a body in between, at the
// same transforms. So the collection keeps its answers, and while a world
// steps, the overlap test first looks there: the same shapes, children and
// transforms (to the bit) give the same answer, since the test is a pure
// function of them. Box2D walks its contact list in the order the collection
// did, skipping some (resting pairs, filtered ones), so the search starts
// where the last answer was found. A moved body misses and is tested afresh.
// Fixtures made or destroyed in between could reuse a shape's address: that
// forgets every answer kept (CreateFixture, DestroyFixture).
struct SensorOverlap {
    const b2Shape* shapeA;
    const b2Shape* shapeB;
    int32 indexA, indexB;
    b2Transform xfA, xfB;
    bool overlap;
};

bool SameTransform(const b2Transform& a, const b2Transform& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

}  // namespace

namespace engine {
struct SensorOverlapMemo {
    std::vector<SensorOverlap> answers;
    size_t next = 0;  // where the next look starts
};
}  // namespace engine

namespace {
// The memo of the world inside b2World::Step on this thread, or null between steps.
thread_local engine::SensorOverlapMemo* g_steppingOverlaps = nullptr;
}  // namespace

bool b2TestOverlap(const b2Shape* shapeA, int32 indexA, const b2Shape* shapeB, int32 indexB,
                   const b2Transform& xfA, const b2Transform& xfB) {
    if (auto* memo = g_steppingOverlaps) {
        for (size_t i = memo->next; i < memo->answers.size(); ++i) {
            const SensorOverlap& k = memo->answers[i];
            if (k.shapeA != shapeA || k.shapeB != shapeB || k.indexA != indexA || k.indexB != indexB)
                continue;
            if (!SameTransform(k.xfA, xfA) || !SameTransform(k.xfB, xfB)) break;  // moved: test afresh
            memo->next = i + 1;
            return k.overlap;
        }
    }
    return ComputeOverlap(shapeA, indexA, shapeB, indexB, xfA, xfB);
}

namespace engine {

namespace {

constexpr Vector2 kDefaultGravity{0.0f, -9.81f};
constexpr int kDebugCircleSegments = 24;

b2Vec2 ToB2(Vector2 v) {
    return {v.x, v.y};
}
Vector2 FromB2(b2Vec2 v) {
    return {v.x, v.y};
}

Collider2D* ColliderOf(b2Fixture* f) {
    return reinterpret_cast<Collider2D*>(f->GetUserData().pointer);
}

float Cross(Vector2 a, Vector2 b) {
    return a.x * b.y - a.y * b.x;
}

bool Near(float a, float b) {
    return std::fabs(a - b) <= 1e-5f * (1.0f + std::fabs(a) + std::fabs(b));
}
bool Near(Vector2 a, Vector2 b) {
    return Near(a.x, b.x) && Near(a.y, b.y);
}

bool SameShape(const ColliderShape& s, const ColliderShape& t) {
    if (s.circle != t.circle) return false;
    if (s.circle) return Near(s.center, t.center) && Near(s.radius, t.radius);
    for (int i = 0; i < 4; ++i)
        if (!Near(s.corners[i], t.corners[i])) return false;
    return true;
}

// Box2D welds polygon points closer than half a linear slop and asserts on
// what is left; anything thinner than a slop has no usable shape.
bool Usable(const ColliderShape& s) {
    if (s.circle) return std::isfinite(s.radius) && s.radius > b2_linearSlop * 0.5f;
    for (int i = 0; i < 4; ++i) {
        if (!std::isfinite(s.corners[i].x) || !std::isfinite(s.corners[i].y)) return false;
        if ((s.corners[(i + 1) % 4] - s.corners[i]).Length() < b2_linearSlop) return false;
    }
    return std::fabs(Cross(s.corners[1] - s.corners[0], s.corners[3] - s.corners[0])) >
           b2_linearSlop * b2_linearSlop;
}

// Every live component of an active object, tolerant of callbacks that add
// components, disable things or deactivate the object.
template <class F>
void ForEachReceiver(Object& o, F&& call) {
    for (size_t i = 0; i < o.Components().size(); ++i) {
        if (!o.ActiveInHierarchy()) return;
        Component* c = o.Components()[i].get();
        if (!c->IsDestroying()) call(*c);
    }
}

enum class TriggerEvent { Enter, Stay, Exit };

void SendTrigger(TriggerEvent kind, Collider2D& self, Collider2D& other) {
    ForEachReceiver(self.GetObject(), [&](Component& c) {
        switch (kind) {
            case TriggerEvent::Enter:
                c.OnTriggerEnter2D(other);
                break;
            case TriggerEvent::Stay:
                c.OnTriggerStay2D(other);
                break;
            case TriggerEvent::Exit:
                c.OnTriggerExit2D(other);
                break;
        }
    });
}

void SendCollision(Collider2D& self, Collider2D& other, Vector2 relativeVelocity, Vector2 point) {
    Collision2D info;
    info.gameObject = other.GetObjectPtr();
    info.collider = &other;
    info.otherCollider = &self;
    info.rigidbody = other.AttachedRigidbody();
    info.relativeVelocity = relativeVelocity;
    info.contactPoint = point;
    ForEachReceiver(self.GetObject(), [&](Component& c) { c.OnCollisionEnter2D(info); });
}

}  // namespace

// Records solid first contacts; triggers are read from the contact list after
// the step. Runs inside b2World::Step: it must not change the world.
class PhysicsWorld::Listener final : public b2ContactListener {
public:
    explicit Listener(PhysicsWorld& w) : m_owner(w) {}
    void BeginContact(b2Contact* contact) override {
        b2Fixture* fa = contact->GetFixtureA();
        b2Fixture* fb = contact->GetFixtureB();
        if (fa->IsSensor() || fb->IsSensor()) return;
        b2WorldManifold wm;
        contact->GetWorldManifold(&wm);
        int n = contact->GetManifold()->pointCount;
        b2Vec2 p = n == 2   ? 0.5f * (wm.points[0] + wm.points[1])
                   : n == 1 ? wm.points[0]
                            : fa->GetBody()->GetPosition();
        b2Vec2 va = fa->GetBody()->GetLinearVelocityFromWorldPoint(p);
        b2Vec2 vb = fb->GetBody()->GetLinearVelocityFromWorldPoint(p);
        m_owner.m_collisions.push_back({ColliderOf(fa), ColliderOf(fb), FromB2(va - vb), FromB2(p)});
    }

private:
    PhysicsWorld& m_owner;
};

PhysicsWorld::PhysicsWorld(Engine& engine)
    : m_engine(engine),
      m_world(std::make_unique<b2World>(ToB2(kDefaultGravity))),
      m_listener(std::make_unique<Listener>(*this)),
      m_overlaps(std::make_unique<SensorOverlapMemo>()) {
    m_world->SetAllowSleeping(false);
    m_world->SetContactListener(m_listener.get());
    b2BodyDef def;
    def.type = b2_staticBody;
    m_static = m_world->CreateBody(&def);
}

PhysicsWorld::~PhysicsWorld() {
    // Components can outlive a replaced world: leave them holding nothing.
    for (Rigidbody2D* rb : m_bodies) {
        rb->m_body = nullptr;
        rb->m_world = nullptr;
        rb->m_colliders.clear();
    }
    for (Collider2D* c : m_colliders) {
        c->m_fixture = nullptr;
        c->m_world = nullptr;
        c->m_attached = nullptr;
    }
    m_world->SetContactListener(nullptr);
}

PhysicsWorld* PhysicsWorld::Find(const Engine& engine) {
    return dynamic_cast<PhysicsWorld*>(engine.Physics());
}

PhysicsWorld& PhysicsWorld::Of(Engine& engine) {
    if (PhysicsWorld* w = Find(engine)) return *w;
    if (engine.Physics())
        spdlog::warn("physics: another back end was installed; replacing it with the Box2D world");
    auto owned = std::make_unique<PhysicsWorld>(engine);
    PhysicsWorld* w = owned.get();
    engine.SetPhysics(std::move(owned));
    return *w;
}

Rigidbody2D* PhysicsWorld::NearestBody(const Object& o) {
    for (const Object* p = &o; p; p = p->Parent())
        for (auto& c : p->Components())
            if (auto* rb = dynamic_cast<Rigidbody2D*>(c.get()); rb && rb->m_body && !rb->IsDestroying())
                return rb;
    return nullptr;
}

// --- Bodies --------------------------------------------------------------------

void PhysicsWorld::SyncBody(Rigidbody2D& rb) {
    Object& o = rb.GetObject();
    uint64_t v = o.TransformVersion();
    if (v == rb.m_syncedVersion) return;
    Vector3 p = o.Position();
    float angle = o.Angle() * kDeg2Rad;
    rb.m_body->SetTransform({p.x, p.y}, angle);
    rb.m_writtenX = p.x;
    rb.m_writtenY = p.y;
    rb.m_writtenAngle = rb.m_body->GetAngle();
    rb.m_syncedVersion = v;
}

void PhysicsWorld::AddBody(Rigidbody2D& rb) {
    assert(!m_world->IsLocked());
    SettlePlacedBody();
    if (rb.m_world) return;
    b2BodyDef def;
    def.type = b2_dynamicBody;
    def.linearVelocity = ToB2(rb.m_pendingVelocity);
    def.angularVelocity = rb.m_pendingAngularVelocity;
    def.linearDamping = rb.m_drag;
    def.angularDamping = rb.m_angularDrag;
    def.gravityScale = rb.m_gravityScale;
    def.fixedRotation = rb.m_freezeRotation;
    def.bullet = rb.m_detection == CollisionDetectionMode2D::Continuous;
    def.allowSleep = false;
    rb.m_body = m_world->CreateBody(&def);
    rb.m_world = this;
    rb.m_syncedVersion = ~0ull;
    rb.m_pendingForce = {};
    SyncBody(rb);
    m_bodies.push_back(&rb);

    // Colliders below that now belong to this body move onto it.
    std::vector<TriggerPair> ended;
    std::vector<Collider2D*> moving;
    const Object& self = rb.GetObject();
    for (Collider2D* c : m_colliders) {
        const Object& o = c->GetObject();
        if (c->m_attached != &rb && (&o == &self || o.IsChildOf(&self)) && NearestBody(o) == &rb)
            moving.push_back(c);
    }
    for (Collider2D* c : moving) {
        RemoveColliderQuiet(*c, ended);
        AddCollider(*c);
    }
    ApplyMass(rb);
    SendExits(ended);
}

void PhysicsWorld::RemoveBody(Rigidbody2D& rb) {
    assert(!m_world->IsLocked());
    SettlePlacedBody();
    if (rb.m_world != this) return;
    std::vector<TriggerPair> ended;
    std::vector<Collider2D*> moving = rb.m_colliders;
    for (Collider2D* c : moving) RemoveColliderQuiet(*c, ended);
    rb.m_pendingVelocity = FromB2(rb.m_body->GetLinearVelocity());
    rb.m_pendingAngularVelocity = rb.m_body->GetAngularVelocity();
    m_world->DestroyBody(rb.m_body);
    rb.m_body = nullptr;
    rb.m_world = nullptr;
    rb.m_colliders.clear();
    m_bodies.erase(std::remove(m_bodies.begin(), m_bodies.end(), &rb), m_bodies.end());
    // Colliders staying in the scene become static or join a further ancestor's body.
    for (Collider2D* c : moving)
        if (c->IsActiveAndEnabled()) AddCollider(*c);
    SendExits(ended);
}

void PhysicsWorld::ApplyMass(Rigidbody2D& rb) {
    b2Body* body = rb.m_body;
    if (!body) return;
    SettlePlacedBody();
    // Box2D spreads mass by fixture area (all densities are 1); keep that
    // distribution and centre, and scale mass and inertia to the set mass.
    body->ResetMassData();
    b2MassData md;
    body->GetMassData(&md);
    md.I = md.mass > 0 ? md.I * (rb.m_mass / md.mass) : 0.0f;
    md.mass = rb.m_mass;
    body->SetMassData(&md);
}

// --- Colliders -----------------------------------------------------------------

ColliderShape PhysicsWorld::ShapeInBodyFrame(const Collider2D& c, const b2Body& body) const {
    if (const ColliderShape* fixed = c.BodyFrameShape()) return *fixed;
    ColliderShape s = c.WorldShape();
    const b2Transform& xf = body.GetTransform();
    auto toBody = [&](Vector2 p) { return FromB2(b2MulT(xf, ToB2(p))); };
    s.center = toBody(s.center);
    if (!s.circle)
        for (Vector2& p : s.corners) p = toBody(p);
    return s;
}

void PhysicsWorld::CreateFixture(Collider2D& c) {
    SettlePlacedBody();
    if (c.m_attached) SyncBody(*c.m_attached);  // code may have moved the body's object this frame
    b2Body* body = c.m_attached ? c.m_attached->m_body : m_static;
    ColliderShape s = ShapeInBodyFrame(c, *body);
    c.m_builtShape = s;
    c.m_syncedVersion = c.GetObject().TransformVersion();
    if (!Usable(s)) {
        // Often on purpose (a piece tweened in from scale 0), so not a warning.
        spdlog::debug("physics: the collider on '{}' has no usable size; it touches nothing until resized",
                      c.GetObject().name);
        return;
    }
    MakeFixture(c, *body);
}

void PhysicsWorld::MakeFixture(Collider2D& c, b2Body& body) {
    const ColliderShape& s = c.m_builtShape;
    b2CircleShape circle;
    b2PolygonShape polygon;
    b2FixtureDef def;
    if (s.circle) {
        circle.m_p = ToB2(s.center);
        circle.m_radius = s.radius;
        def.shape = &circle;
    } else {
        b2Vec2 points[4];
        for (int i = 0; i < 4; ++i) points[i] = ToB2(s.corners[i]);
        polygon.Set(points, 4);
        def.shape = &polygon;
    }
    def.density = 1.0f;  // only the spread matters: ApplyMass sets the total
    def.friction = c.m_material.friction;
    def.restitution = c.m_material.bounciness;
    def.restitutionThreshold = c.m_material.restitutionThreshold;
    def.isSensor = c.m_isTrigger;
    def.userData.pointer = reinterpret_cast<uintptr_t>(&c);
    m_overlaps->answers.clear();  // a new shape may stand where a kept answer's was
    c.m_fixture = body.CreateFixture(&def);
}

void PhysicsWorld::DestroyFixture(Collider2D& c) {
    if (!c.m_fixture) return;
    SettlePlacedBody();
    m_overlaps->answers.clear();  // its shape's address may be reused
    c.m_fixture->GetBody()->DestroyFixture(c.m_fixture);
    c.m_fixture = nullptr;
}

void PhysicsWorld::AddCollider(Collider2D& c) {
    assert(!m_world->IsLocked());
    if (c.m_world) return;
    c.m_world = this;
    c.m_joinOrder = ++m_joins;  // its pairs left with it: none is keyed by an older order
    c.m_attached = NearestBody(c.GetObject());
    if (c.m_attached) c.m_attached->m_colliders.push_back(&c);
    m_colliders.push_back(&c);
    CreateFixture(c);
    if (c.m_attached) ApplyMass(*c.m_attached);
}

void PhysicsWorld::RemoveColliderQuiet(Collider2D& c, std::vector<TriggerPair>& ended) {
    if (c.m_world != this) return;
    TakePairsOf(c, ended);
    DestroyFixture(c);
    if (Rigidbody2D* rb = c.m_attached) {
        rb->m_colliders.erase(std::remove(rb->m_colliders.begin(), rb->m_colliders.end(), &c),
                              rb->m_colliders.end());
        ApplyMass(*rb);
    }
    m_colliders.erase(std::remove(m_colliders.begin(), m_colliders.end(), &c), m_colliders.end());
    c.m_world = nullptr;
    c.m_attached = nullptr;
}

void PhysicsWorld::RemoveCollider(Collider2D& c) {
    assert(!m_world->IsLocked());
    std::vector<TriggerPair> ended;
    RemoveColliderQuiet(c, ended);
    SendExits(ended);
}

void PhysicsWorld::RebuildFixture(Collider2D& c) {
    assert(!m_world->IsLocked());
    if (c.m_world != this) return;
    DestroyFixture(c);
    CreateFixture(c);
    if (c.m_attached) ApplyMass(*c.m_attached);
}

void PhysicsWorld::ApplyMaterial(Collider2D& c) {
    b2Fixture* f = c.m_fixture;
    if (!f) return;
    f->SetFriction(c.m_material.friction);
    f->SetRestitution(c.m_material.bounciness);
    f->SetRestitutionThreshold(c.m_material.restitutionThreshold);
    // Contacts mix their fixtures' values when they begin; refresh the ones under way.
    for (b2ContactEdge* e = f->GetBody()->GetContactList(); e; e = e->next) {
        b2Contact* k = e->contact;
        if (k->GetFixtureA() != f && k->GetFixtureB() != f) continue;
        k->ResetFriction();
        k->ResetRestitution();
        k->ResetRestitutionThreshold();
    }
}

// --- Triggers ------------------------------------------------------------------

void PhysicsWorld::TakePairsOf(const Collider2D& c, std::vector<TriggerPair>& out) {
    auto involved = [&c](const TriggerPair& p) { return p.a == &c || p.b == &c; };
    for (const TriggerPair& p : m_pairs)
        if (involved(p)) out.push_back(p);
    m_pairs.erase(std::remove_if(m_pairs.begin(), m_pairs.end(), involved), m_pairs.end());
}

void PhysicsWorld::SendExits(const std::vector<TriggerPair>& ended) {
    for (const TriggerPair& p : ended) {
        if (!p.announced) continue;  // its enter was never sent: nothing to close
        Collider2D* a = p.refA.Get();
        Collider2D* b = p.refB.Get();
        if (!a || !b) continue;
        // An object being destroyed hears no exits of its own: its children may
        // already be gone, and its components may still point at them.
        if (!a->GetObject().IsDestroying()) SendTrigger(TriggerEvent::Exit, *a, *b);
        if (!b->GetObject().IsDestroying()) SendTrigger(TriggerEvent::Exit, *b, *a);
    }
}

PhysicsWorld::TriggerPair* PhysicsWorld::FindPair(const TriggerPair& key) {
    auto it = std::lower_bound(m_pairs.begin(), m_pairs.end(), key);
    return it != m_pairs.end() && it->SameAs(key) ? &*it : nullptr;
}

void PhysicsWorld::CollectTriggerPairs() {
    // Box2D updates a contact's touching flag before it moves the bodies, so
    // the flag trails the step by one. The contact list itself is already
    // current (the broad phase runs at the end of the step): test each sensor
    // contact's shapes where the bodies are now, as Box2D's next step will.
    // Each answer is kept for the next step's contact update (see b2TestOverlap).
    m_found.clear();
    std::vector<SensorOverlap>& answers = m_overlaps->answers;
    answers.clear();
    for (b2Contact* k = m_world->GetContactList(); k; k = k->GetNext()) {
        b2Fixture* fa = k->GetFixtureA();
        b2Fixture* fb = k->GetFixtureB();
        if (!fa->IsSensor() && !fb->IsSensor()) continue;
        SensorOverlap& answer = answers.emplace_back(
            SensorOverlap{fa->GetShape(), fb->GetShape(), k->GetChildIndexA(), k->GetChildIndexB(),
                          fa->GetBody()->GetTransform(), fb->GetBody()->GetTransform(), false});
        answer.overlap = ComputeOverlap(answer.shapeA, answer.indexA, answer.shapeB, answer.indexB,
                                        answer.xfA, answer.xfB);
        if (!answer.overlap) continue;
        Collider2D* a = ColliderOf(fa);
        Collider2D* b = ColliderOf(fb);
        if (b->m_joinOrder < a->m_joinOrder) std::swap(a, b);
        m_found.push_back(
            {a->m_joinOrder, b->m_joinOrder, a, b, Ref<Collider2D>(a), Ref<Collider2D>(b), false});
    }
    std::sort(m_found.begin(), m_found.end());
    m_found.erase(std::unique(m_found.begin(), m_found.end(),
                              [](const TriggerPair& x, const TriggerPair& y) { return x.SameAs(y); }),
                  m_found.end());

    m_entered.clear();
    m_exited.clear();
    m_staying.clear();
    size_t i = 0, j = 0;
    while (i < m_pairs.size() || j < m_found.size()) {
        if (j == m_found.size() || (i < m_pairs.size() && m_pairs[i] < m_found[j])) {
            m_exited.push_back(m_pairs[i++]);
        } else if (i == m_pairs.size() || m_found[j] < m_pairs[i]) {
            m_entered.push_back(m_found[j]);
            m_staying.push_back(m_found[j++]);
        } else {
            m_staying.push_back(m_pairs[i++]);
            ++j;
        }
    }
    m_pairs.swap(m_staying);
}

// --- The step ------------------------------------------------------------------

void PhysicsWorld::SyncIn() {
    SettlePlacedBody();
    for (Rigidbody2D* rb : m_bodies) SyncBody(*rb);
    for (Collider2D* c : m_colliders) {
        uint64_t v = c->GetObject().TransformVersion();
        if (v == c->m_syncedVersion) continue;
        b2Body* body = c->m_attached ? c->m_attached->m_body : m_static;
        if (SameShape(ShapeInBodyFrame(*c, *body), c->m_builtShape))
            c->m_syncedVersion = v;  // the whole body moved, or the move was undone
        else
            RebuildFixture(*c);
    }
}

void PhysicsWorld::WriteBack() {
    for (Rigidbody2D* rb : m_bodies) WriteBack(*rb);
}

void PhysicsWorld::PlaceBody(Rigidbody2D& rb, Vector2 position) {
    assert(!m_world->IsLocked());
    SettlePlacedBody();
    SyncBody(rb);
    rb.m_body->SetTransform(ToB2(position), rb.m_body->GetAngle());
    WriteBack(rb);
}

void PhysicsWorld::WriteBack(Rigidbody2D& body) {
    Rigidbody2D* rb = &body;
    const b2Vec2 p = rb->m_body->GetPosition();
    const float angle = rb->m_body->GetAngle();
    if (p.x == rb->m_writtenX && p.y == rb->m_writtenY && angle == rb->m_writtenAngle) return;
    Object& o = rb->GetObject();
    const Vector3 local = o.LocalPosition();
    if (Object* parent = o.Parent()) {
        Vector2 lp = parent->WorldToLocal().Apply({p.x, p.y});
        o.SetLocalPosition({lp.x, lp.y, local.z});
        o.SetLocalAngle(angle * kRad2Deg - parent->Angle());
    } else {
        o.SetLocalPosition({p.x, p.y, local.z});
        o.SetLocalAngle(angle * kRad2Deg);
    }
    rb->m_writtenX = p.x;
    rb->m_writtenY = p.y;
    rb->m_writtenAngle = angle;
    // Not a code move: neither the body nor its fixtures need to follow.
    rb->m_syncedVersion = o.TransformVersion();
    for (Collider2D* c : rb->m_colliders) c->m_syncedVersion = c->GetObject().TransformVersion();
}

void PhysicsWorld::Dispatch() {
    for (const TriggerPair& p : m_exited)
        if (p.announced) {
            Collider2D* a = p.refA.Get();
            Collider2D* b = p.refB.Get();
            if (!a || !b) continue;
            SendTrigger(TriggerEvent::Exit, *a, *b);
            SendTrigger(TriggerEvent::Exit, *b, *a);
        }

    m_dispatching.swap(m_collisions);
    m_collisions.clear();
    for (const PendingCollision& pc : m_dispatching) {
        Collider2D* a = pc.a.Get();
        Collider2D* b = pc.b.Get();
        if (!a || !b) continue;
        SendCollision(*a, *b, pc.relativeVelocity, pc.point);
        if ((a = pc.a.Get()) && (b = pc.b.Get())) SendCollision(*b, *a, -pc.relativeVelocity, pc.point);
    }
    m_dispatching.clear();

    // A callback may end any pair (disable, destroy, switch a trigger): each
    // event is sent only while its pair is still touching.
    for (const TriggerPair& key : m_entered) {
        TriggerPair* p = FindPair(key);
        if (!p) continue;
        p->announced = true;
        Collider2D* a = key.a;
        Collider2D* b = key.b;
        SendTrigger(TriggerEvent::Enter, *a, *b);
        if (FindPair(key)) SendTrigger(TriggerEvent::Enter, *b, *a);
    }
    m_staying.assign(m_pairs.begin(), m_pairs.end());
    for (const TriggerPair& key : m_staying) {
        TriggerPair* p = FindPair(key);
        if (!p || !p->announced) continue;
        SendTrigger(TriggerEvent::Stay, *key.a, *key.b);
        if (FindPair(key)) SendTrigger(TriggerEvent::Stay, *key.b, *key.a);
    }
}

void PhysicsWorld::Step(float dt) {
    assert(!m_world->IsLocked() && "the physics step does not nest");
    SyncIn();
    for (Rigidbody2D* rb : m_bodies) {
        if (rb->m_pendingForce.x == 0 && rb->m_pendingForce.y == 0) continue;
        rb->m_body->ApplyForceToCenter(ToB2(rb->m_pendingForce), true);  // Box2D clears it after the step
        rb->m_pendingForce = {};
    }
    m_overlaps->next = 0;
    g_steppingOverlaps = m_overlaps.get();
    m_world->Step(dt, kVelocityIterations, kPositionIterations);
    g_steppingOverlaps = nullptr;
    WriteBack();
    CollectTriggerPairs();
    Dispatch();
}

bool PhysicsWorld::Moving() const {
    const b2Vec2 g = m_world->GetGravity();
    const bool pulled = g.x != 0 || g.y != 0;
    for (const Rigidbody2D* rb : m_bodies) {
        if (!rb->m_body) continue;
        const b2Vec2 v = rb->m_body->GetLinearVelocity();
        if (v.x != 0 || v.y != 0 || rb->m_body->GetAngularVelocity() != 0) return true;
        if (rb->m_pendingForce.x != 0 || rb->m_pendingForce.y != 0) return true;
        if (pulled && rb->m_body->GetGravityScale() != 0) return true;
    }
    return false;
}

// A new, empty Box2D world in place of the old one (whose fixtures are gone
// with it): our settings, the listener, the static body, no kept answers.
void PhysicsWorld::NewWorld() {
    const b2Vec2 gravity = m_world->GetGravity();
    m_world->SetContactListener(nullptr);
    m_world.reset();
    m_overlaps->answers.clear();  // they name the old world's shapes
    m_world = std::make_unique<b2World>(gravity);
    m_world->SetAllowSleeping(false);
    m_world->SetContactListener(m_listener.get());
    b2BodyDef staticDef;
    staticDef.type = b2_staticBody;
    m_static = m_world->CreateBody(&staticDef);
}

// --- Queries -------------------------------------------------------------------

namespace {
void AddBox(PhysicsWorld::Bounds& bounds, const b2AABB& box) {
    bounds.Add({FromB2(box.lowerBound), FromB2(box.upperBound), true});
}
}  // namespace

PhysicsWorld::Bounds PhysicsWorld::FixtureBounds(const Rigidbody2D* except) const {
    Bounds bounds;
    for (const Collider2D* c : m_colliders)
        if (c->m_fixture && (!except || c->m_attached != except)) AddBox(bounds, c->m_fixture->GetAABB(0));
    return bounds;
}

PhysicsWorld::Bounds PhysicsWorld::BodyBounds(const Rigidbody2D& body) const {
    Bounds bounds;
    for (const Collider2D* c : body.m_colliders)
        if (c->m_fixture) AddBox(bounds, c->m_fixture->GetAABB(0));
    return bounds;
}

namespace {
// A fixture's proxy for one child. b2Fixture keeps its proxies to itself but
// hands out each one's box by reference, and the box is the first member of
// the plain struct b2FixtureProxy, so its address is the proxy's.
b2FixtureProxy* ProxyOf(const b2Fixture& f, int32 child) {
    static_assert(std::is_standard_layout_v<b2FixtureProxy> && offsetof(b2FixtureProxy, aabb) == 0);
    return const_cast<b2FixtureProxy*>(reinterpret_cast<const b2FixtureProxy*>(&f.GetAABB(child)));
}
}  // namespace

void PhysicsWorld::PlaceBodyForQueries(Rigidbody2D& rb, Vector2 position) {
    if (!rb.m_body || rb.m_world != this || m_world->IsLocked()) return;
    b2Body* body = rb.m_body;
    // As SyncBody, with the object where it would be.
    const float angle = rb.GetObject().Angle() * kDeg2Rad;
    rb.m_writtenX = position.x;
    rb.m_writtenY = position.y;
    rb.m_writtenAngle = angle;  // what b2Body::GetAngle reads after SetTransform
    // A body's rotation is always Box2D's b2Rot of its angle, so at the same
    // angle it stands already; a disabled body has no proxies to move, and a
    // place that is not finite is left to the library as it comes.
    if (std::bit_cast<uint32_t>(angle) != std::bit_cast<uint32_t>(body->GetAngle()) || !body->IsEnabled() ||
        !std::isfinite(position.x) || !std::isfinite(position.y)) {
        if (m_placed.body == &rb) m_placed.body = nullptr;  // this move writes all a settle would
        SettlePlacedBody();
        body->SetTransform(ToB2(position), angle);
        return;
    }
    if (m_placed.body != &rb) {
        SettlePlacedBody();
        m_placed.proxies.clear();
        for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext())
            for (int32 i = 0; i < f->GetShape()->GetChildCount(); ++i)
                m_placed.proxies.push_back({ProxyOf(*f, i), f->GetShape()});
        m_placed.body = &rb;
    }
    m_placed.at = position;
    m_placed.angle = angle;
    // What b2Body::SetTransform then does for each fixture (b2Fixture::
    // Synchronize from the new transform to itself): each proxy's box at the
    // place, and the proxy moved in the broad phase, which takes it out of the
    // tree and puts it back (buffering the move) unless the box still fits.
    // A circle's box is worked out here as the library does (where the
    // compiler could fuse what the library does not, the library does it).
    const b2Transform xf(ToB2(position), body->GetTransform().q);
    b2BroadPhase& broadPhase = const_cast<b2ContactManager&>(m_world->GetContactManager()).m_broadPhase;
    for (const Placed::Proxy& p : m_placed.proxies) {
        b2AABB box;
#if !defined(__FMA__) && !defined(__FMA4__)
        if (p.shape->GetType() == b2Shape::e_circle) {
            // b2CircleShape::ComputeAABB, with the same operations in the same order.
            const auto* circle = static_cast<const b2CircleShape*>(p.shape);
            const b2Vec2 centre = xf.p + b2Mul(xf.q, circle->m_p);
            box.lowerBound.Set(centre.x - circle->m_radius, centre.y - circle->m_radius);
            box.upperBound.Set(centre.x + circle->m_radius, centre.y + circle->m_radius);
        } else
#endif
        {
            p.shape->ComputeAABB(&box, xf, p.proxy->childIndex);
        }
        p.proxy->aabb.Combine(box, box);
        const b2Vec2 displacement = box.GetCenter() - box.GetCenter();
        broadPhase.MoveProxy(p.proxy->proxyId, p.proxy->aabb, displacement);
    }
}

void PhysicsWorld::SettlePlaced() const {
    assert(!m_world->IsLocked() && "a placed body settles outside the step");
    Rigidbody2D& rb = *m_placed.body;
    m_placed.body = nullptr;
    // Box2D's own move to the last place: it writes the transform and the
    // sweep, and works out each proxy's box again, which is the box the tree
    // holds already, so nothing moves in the tree and no move is buffered.
    rb.m_body->SetTransform(ToB2(m_placed.at), m_placed.angle);
}

namespace {
[[gnu::cold, gnu::noinline]] void WarnUnusableRay() {
    spdlog::warn("physics: a ray needs a finite origin, a direction and a distance; none cast");
}

// Checked before every cast, so inline (a search casts a hundred rays and more).
[[gnu::always_inline]] inline bool UsableRay(Vector2 origin, Vector2 direction, float distance) {
    if (direction.SqrLength() > 0 && std::isfinite(origin.x) && std::isfinite(origin.y) &&
        !std::isnan(distance))
        return true;
    WarnUnusableRay();
    return false;
}

// Box2D wants a finite segment: end it where it leaves everything there is.
[[gnu::always_inline]] inline float RayLength(Vector2 origin, const PhysicsWorld::Bounds& bounds,
                                              float distance) {
    if (!bounds.any) return 0;
    // The farthest corner's distance: the root of the largest square, as the root rounds monotonically.
    const Vector2 lower = bounds.lower - origin, upper = bounds.upper - origin;
    const float reach2 =
        std::max(std::max(lower.SqrLength(), upper.SqrLength()),
                 std::max(Vector2(lower.x, upper.y).SqrLength(), Vector2(upper.x, lower.y).SqrLength()));
    const float reach = std::sqrt(reach2);
    return std::min(std::max(distance, 0.0f), reach + 1.0f);
}
}  // namespace

void PhysicsWorld::CastRay(Vector2 origin, Vector2 direction, const Bounds& bounds, RayVisitor& visitor,
                           float distance) {
    if (!UsableRay(origin, direction, distance)) return;
    const Vector2 dir = direction.Normalized();
    const float length = RayLength(origin, bounds, distance);
    Cast(origin, dir, length, visitor);
    if (Physics2D::DebugDraw())
        RecordRay(origin, origin + dir * (std::isfinite(distance) ? distance : length), {});
}

void PhysicsWorld::Cast(Vector2 origin, Vector2 dir, float length, RayVisitor& visitor) {
    SettlePlacedBody();
    // Box2D reports nothing for a ray starting inside a shape; such a collider is a hit at the origin.
    struct PointQuery final : b2QueryCallback {
        b2Vec2 point;
        RayVisitor* visitor;
        Collider2D* inside[8];
        std::vector<Collider2D*> moreInside;  // seldom: more than eight overlap one point
        int count = 0;
        bool goOn = true;
        bool ReportFixture(b2Fixture* f) override {
            if (!f->TestPoint(point)) return true;
            Collider2D* c = ColliderOf(f);
            if (count < 8)
                inside[count] = c;
            else
                moreInside.push_back(c);
            ++count;
            goOn = visitor->AtOrigin(*c);
            return goOn;
        }
        bool Contains(const Collider2D* c) const {
            for (int i = 0; i < std::min(count, 8); ++i)
                if (inside[i] == c) return true;
            return std::find(moreInside.begin(), moreInside.end(), c) != moreInside.end();
        }
    } query;
    query.point = ToB2(origin);
    query.visitor = &visitor;
    const b2Vec2 eps(b2_linearSlop, b2_linearSlop);
    m_world->QueryAABB(&query, b2AABB{query.point - eps, query.point + eps});
    if (!query.goOn || !(length > 0)) return;

    struct RayQuery final : b2RayCastCallback {
        float length;
        float clip = 1.0f;
        RayVisitor* visitor;
        const PointQuery* inside;
        float ReportFixture(b2Fixture* f, const b2Vec2& p, const b2Vec2&, float fraction) override {
            Collider2D* c = ColliderOf(f);
            if (inside->count > 0 && inside->Contains(c)) return -1.0f;  // already hit at the origin
            clip = std::min(clip, visitor->OnRay(*c, FromB2(p), fraction * length, fraction));
            return clip;
        }
    } ray;
    ray.length = length;
    ray.visitor = &visitor;
    ray.inside = &query;
    m_world->RayCast(&ray, ToB2(origin), ToB2(origin + dir * length));
}

PhysicsWorld::ShapeSnapshot PhysicsWorld::Snapshot(const Rigidbody2D* except) const {
    ShapeSnapshot shot;
    Snapshot(except, shot);
    return shot;
}

void PhysicsWorld::Snapshot(const Rigidbody2D* except, ShapeSnapshot& shot) const {
    SettlePlacedBody();
    shot.m_x.clear();
    shot.m_y.clear();
    shot.m_rr.clear();
    shot.m_circleColliders.clear();
    shot.m_others.clear();
    for (Collider2D* c : m_colliders) {
        b2Fixture* f = c->m_fixture;
        if (!f || (except && c->m_attached == except) || !f->GetBody()->IsEnabled()) continue;
        if (f->GetType() == b2Shape::e_circle) {
            auto* circle = static_cast<const b2CircleShape*>(f->GetShape());
            const b2Transform& xf = f->GetBody()->GetTransform();
            // As b2CircleShape::RayCast and TestPoint place it.
            const b2Vec2 position = xf.p + b2Mul(xf.q, circle->m_p);
            shot.m_x.push_back(position.x);
            shot.m_y.push_back(position.y);
            shot.m_rr.push_back(circle->m_radius * circle->m_radius);
            shot.m_circleColliders.push_back(c);
        } else {
            const b2AABB box = f->GetAABB(0);
            shot.m_others.push_back({f, c, FromB2(box.lowerBound), FromB2(box.upperBound)});
        }
    }
    // Whole lanes: the padding lies so far off that it is never inside and never hit.
    const size_t n = shot.m_circleColliders.size();
    const size_t padded = (n + ShapeSnapshot::kLanes - 1) / ShapeSnapshot::kLanes * ShapeSnapshot::kLanes;
    shot.m_x.resize(padded, 1e30f);
    shot.m_y.resize(padded, 1e30f);
    shot.m_rr.resize(padded, 0.0f);
    shot.m_insideBits.resize((padded + 63) / 64);
    shot.m_mayHitBits.resize((padded + 63) / 64);
    shot.m_sigma.resize(padded);
    shot.m_c.resize(padded);
}

namespace {
typedef float Lanes __attribute__((vector_size(16)));
typedef int32_t LaneMask __attribute__((vector_size(16)));
static_assert(sizeof(Lanes) == sizeof(float) * PhysicsWorld::ShapeSnapshot::kLanes);

// Lane k's mask (all ones or none) as bit k.
unsigned LaneBits(LaneMask m) {
#if defined(__SSE__)
    return static_cast<unsigned>(_mm_movemask_ps(std::bit_cast<__m128>(m)));
#else
    return static_cast<unsigned>((m[0] & 1) | (m[1] & 2) | (m[2] & 4) | (m[3] & 8));
#endif
}

// The segment from p1 to where the clip ends it can meet the box at all.
bool SegmentMayMeet(b2Vec2 p1, b2Vec2 end, Vector2 lower, Vector2 upper) {
    return std::max(p1.x, end.x) >= lower.x && std::min(p1.x, end.x) <= upper.x &&
           std::max(p1.y, end.y) >= lower.y && std::min(p1.y, end.y) <= upper.y;
}
}  // namespace

void PhysicsWorld::CastRay(const ShapeSnapshot& shapes, Vector2 origin, Vector2 direction,
                           const Bounds& bounds, RayVisitor& visitor, float distance) {
    if (!UsableRay(origin, direction, distance)) return;
    const Vector2 dir = direction.Normalized();
    const float length = RayLength(origin, bounds, distance);
    if (Physics2D::DebugDraw())
        RecordRay(origin, origin + dir * (std::isfinite(distance) ? distance : length), {});

    b2RayCastInput input;
    input.p1 = ToB2(origin);
    input.p2 = ToB2(origin + dir * length);
    input.maxFraction = 1.0f;
    const b2Vec2 p1 = input.p1;
    const b2Vec2 r = input.p2 - input.p1;
    const float rr = b2Dot(r, r);

    // Every circle at once, four to a lane group, with the very operations of
    // b2CircleShape::TestPoint (is the origin inside) and RayCast (the
    // discriminant): lane arithmetic rounds as the scalar one does. Two bit
    // sets come out: the circles over the origin, and those the ray may enter
    // (a real root with c <= 0, without which the entry lies behind the origin).
    const size_t padded = shapes.m_x.size();
    static_assert(64 % ShapeSnapshot::kLanes == 0);
    const float* xs = shapes.m_x.data();
    const float* ys = shapes.m_y.data();
    const float* rrs = shapes.m_rr.data();
    float* sigmas = shapes.m_sigma.data();
    float* cs = shapes.m_c.data();
    uint64_t* insideBits = shapes.m_insideBits.data();
    uint64_t* mayHitBits = shapes.m_mayHitBits.data();
    const Lanes px = {p1.x, p1.x, p1.x, p1.x}, py = {p1.y, p1.y, p1.y, p1.y};
    const Lanes rx = {r.x, r.x, r.x, r.x}, ry = {r.y, r.y, r.y, r.y}, rrLanes = {rr, rr, rr, rr};
    const size_t words = (padded + 63) / 64;
    uint64_t anyInside = 0;
    for (size_t w = 0; w < words; ++w) {
        // One word of bits: up to 64 circles, a lane group at a time.
        const size_t begin = w * 64, end = std::min(padded, begin + 64);
        uint64_t inWord = 0, hitWord = 0;
        unsigned shift = 0;
        for (size_t i = begin; i < end; i += ShapeSnapshot::kLanes, shift += ShapeSnapshot::kLanes) {
            Lanes x, y, radius2;
            std::memcpy(&x, xs + i, sizeof x);
            std::memcpy(&y, ys + i, sizeof y);
            std::memcpy(&radius2, rrs + i, sizeof radius2);
            const Lanes sx = px - x, sy = py - y;
            const Lanes ss = sx * sx + sy * sy;
            const LaneMask in = ss <= radius2;
            const Lanes b = ss - radius2;
            const Lanes c = sx * rx + sy * ry;
            const Lanes sigma = c * c - rrLanes * b;
            const LaneMask mayHit = ~in & (sigma >= 0.0f) & (c <= 0.0f);
            std::memcpy(sigmas + i, &sigma, sizeof sigma);
            std::memcpy(cs + i, &c, sizeof c);
            inWord |= static_cast<uint64_t>(LaneBits(in)) << shift;
            hitWord |= static_cast<uint64_t>(LaneBits(mayHit)) << shift;
        }
        insideBits[w] = inWord;
        mayHitBits[w] = hitWord;
        anyInside |= inWord;
    }

    // The colliders over the origin first, as Cast's point query finds them.
    if (anyInside)
        for (size_t w = 0; w < words; ++w)
            for (uint64_t bits = insideBits[w]; bits; bits &= bits - 1)
                if (!visitor.AtOrigin(
                        *shapes.m_circleColliders[w * 64 + static_cast<size_t>(__builtin_ctzll(bits))]))
                    return;
    // The other shapes over the origin: a bit each for the first 64 (a table
    // has a handful), a flag each in the snapshot's room for any beyond.
    uint64_t otherInside = 0;
    bool moreInside = false;
    for (size_t j = 0; j < shapes.m_others.size(); ++j) {
        const ShapeSnapshot::Other& o = shapes.m_others[j];
        // Outside its box (which holds the shape's rounding too) no shape holds the point.
        if (p1.x < o.lower.x || p1.x > o.upper.x || p1.y < o.lower.y || p1.y > o.upper.y) continue;
        if (!o.fixture->TestPoint(p1)) continue;
        if (j < 64) {
            otherInside |= uint64_t{1} << j;
        } else {
            if (!moreInside) shapes.m_otherInside.assign(shapes.m_others.size(), 0);
            moreInside = true;
            shapes.m_otherInside[j] = 1;
        }
        if (!visitor.AtOrigin(*o.collider)) return;
    }
    if (!(length > 0)) return;

    // Then the ray, as b2World::RayCast reports it, clipped where the visitor says.
    auto report = [&](Collider2D& c, float fraction) {
        const b2Vec2 point = (1.0f - fraction) * input.p1 + fraction * input.p2;
        input.maxFraction =
            std::min(input.maxFraction, visitor.OnRay(c, FromB2(point), fraction * length, fraction));
        return input.maxFraction > 0;
    };
    if (!(rr < b2_epsilon)) {  // a circle refuses so short a segment
        for (size_t w = 0; w < words; ++w)
            for (uint64_t bits = mayHitBits[w]; bits; bits &= bits - 1) {
                const size_t i = w * 64 + static_cast<size_t>(__builtin_ctzll(bits));
                const float a = -(cs[i] + b2Sqrt(sigmas[i]));
                if (0.0f <= a && a <= input.maxFraction * rr && !report(*shapes.m_circleColliders[i], a / rr))
                    return;
            }
    }
    for (size_t j = 0; j < shapes.m_others.size(); ++j) {
        const ShapeSnapshot::Other& o = shapes.m_others[j];
        if (j < 64 ? (otherInside >> j & 1) != 0 : moreInside && shapes.m_otherInside[j]) continue;
        // A hit lies on the segment as far as it is still wanted, and in the shape's box.
        if (!SegmentMayMeet(p1, p1 + input.maxFraction * r, o.lower, o.upper)) continue;
        b2RayCastOutput out;
        if (o.fixture->RayCast(&out, input, 0) && !report(*o.collider, out.fraction)) return;
    }
}

std::vector<RaycastHit2D> PhysicsWorld::RaycastAll(Vector2 origin, Vector2 direction, float distance) {
    std::vector<RaycastHit2D> hits;
    if (!UsableRay(origin, direction, distance)) return hits;
    SyncIn();  // a query sees code moves made since the last step
    struct KeepAll final : RayVisitor {
        std::vector<RaycastHit2D>* hits;
        Vector2 origin;
        size_t inside = 0;
        bool AtOrigin(Collider2D& c) override {
            hits->push_back({&c, c.GetObjectPtr(), origin, 0.0f});
            ++inside;
            return true;
        }
        float OnRay(Collider2D& c, Vector2 point, float at, float) override {
            hits->push_back({&c, c.GetObjectPtr(), point, at});
            return 1.0f;  // keep going: every collider on the ray
        }
    } all;
    all.hits = &hits;
    all.origin = FromB2(ToB2(origin));
    const Vector2 dir = direction.Normalized();
    const float length = RayLength(origin, FixtureBounds(), distance);
    Cast(origin, dir, length, all);
    std::stable_sort(hits.begin() + static_cast<std::ptrdiff_t>(all.inside), hits.end(),
                     [](const RaycastHit2D& x, const RaycastHit2D& y) { return x.distance < y.distance; });
    if (Physics2D::DebugDraw())
        RecordRay(origin, origin + dir * (std::isfinite(distance) ? distance : length), hits);
    return hits;
}

namespace {
// How far a circle's centre goes along `dir` (a unit vector) from `from`
// before it comes within `reach` of `centre`, when it starts at least that far
// off; false when it passes clear or leads away.
bool ReachPoint(Vector2 from, Vector2 dir, Vector2 centre, float reach, float& t) {
    const Vector2 m = from - centre;
    const float b = Vector2::Dot(m, dir);
    const float c = m.SqrLength() - reach * reach;
    const float disc = b * b - c;
    if (b > 0 || disc < 0) return false;
    t = std::max(0.0f, -b - std::sqrt(disc));
    return true;
}

// The nearest point of a convex polygon (its outline and inside) to p.
Vector2 NearestOnPolygon(const Vector2* v, const Vector2* n, int count, Vector2 p) {
    float separation = -FLT_MAX;
    for (int i = 0; i < count; ++i) separation = std::max(separation, Vector2::Dot(n[i], p - v[i]));
    if (separation <= 0) return p;
    Vector2 best = v[0];
    float bestSq = FLT_MAX;
    for (int i = 0; i < count; ++i) {
        const Vector2 a = v[i], e = v[(i + 1) % count] - a;
        const float ee = e.SqrLength();
        const float u = ee > 0 ? std::clamp(Vector2::Dot(p - a, e) / ee, 0.0f, 1.0f) : 0.0f;
        const Vector2 q = a + e * u;
        const float dd = (p - q).SqrLength();
        if (dd < bestSq) {
            bestSq = dd;
            best = q;
        }
    }
    return best;
}

// A circle of `radius` from `from` along `dir` against one fixture: the
// distance of the first touch, or false.
bool SweepAgainst(const b2Fixture& f, Vector2 from, Vector2 dir, float radius, float& t, Vector2& point,
                  Vector2& normal) {
    const b2Transform& xf = f.GetBody()->GetTransform();
    if (f.GetType() == b2Shape::e_circle) {
        const auto* circle = static_cast<const b2CircleShape*>(f.GetShape());
        const Vector2 centre = FromB2(b2Mul(xf, circle->m_p));
        const float reach = radius + circle->m_radius;
        if ((from - centre).SqrLength() < reach * reach) {
            // Already touching: met at once when it heads in, passed when it leads out.
            if (Vector2::Dot(centre - from, dir) <= 0) return false;
            t = 0;
        } else if (!ReachPoint(from, dir, centre, reach, t)) {
            return false;
        }
        const Vector2 at = from + dir * t;
        const Vector2 off = at - centre;
        normal = off.SqrLength() > 0 ? off.Normalized() : -dir;
        point = centre + normal * circle->m_radius;
        return true;
    }
    if (f.GetType() != b2Shape::e_polygon) return false;
    const auto* polygon = static_cast<const b2PolygonShape*>(f.GetShape());
    const int count = polygon->m_count;
    Vector2 v[b2_maxPolygonVertices], n[b2_maxPolygonVertices];
    for (int i = 0; i < count; ++i) {
        v[i] = FromB2(b2Mul(xf, polygon->m_vertices[i]));
        n[i] = FromB2(b2Mul(xf.q, polygon->m_normals[i]));
    }
    // Box2D counts a polygon as touching within its skin.
    const float skin = polygon->m_radius;
    const float reach = radius + skin;
    const Vector2 nearest = NearestOnPolygon(v, n, count, from);
    const Vector2 away = from - nearest;
    if (away.SqrLength() < reach * reach) {
        if (away.SqrLength() > 0 && Vector2::Dot(away, dir) >= 0) return false;  // leading out
        t = 0;
    } else {
        // The outline grown by `reach`: each face moved out along its normal, each corner a circle.
        float best = FLT_MAX;
        for (int i = 0; i < count; ++i) {
            const float towards = Vector2::Dot(n[i], dir);
            if (towards < 0) {
                const float at = (reach - Vector2::Dot(n[i], from - v[i])) / towards;
                if (at >= 0 && at < best) {
                    const Vector2 e = v[(i + 1) % count] - v[i];
                    const float u = Vector2::Dot(from + dir * at - n[i] * reach - v[i], e);
                    if (u >= 0 && u <= e.SqrLength()) best = at;
                }
            }
            float corner = 0;
            if (ReachPoint(from, dir, v[i], reach, corner) && corner < best) best = corner;
        }
        if (best == FLT_MAX) return false;
        t = best;
    }
    const Vector2 at = from + dir * t;
    const Vector2 q = NearestOnPolygon(v, n, count, at);
    const Vector2 off = at - q;
    normal = off.SqrLength() > 0 ? off.Normalized() : -dir;
    point = q + normal * skin;
    return true;
}
}  // namespace

static_assert(PhysicsWorld::kPolygonSkin == b2_polygonRadius);

bool PhysicsWorld::CircleCast(Vector2 origin, float radius, Vector2 direction, CircleCastHit2D& hit,
                              const Rigidbody2D* except, float distance, ColliderFilter accept,
                              const void* context) {
    if (!UsableRay(origin, direction, distance)) return false;
    if (!(radius >= 0) || !std::isfinite(radius)) {
        spdlog::warn("physics: a circle cast needs a finite radius of zero or more; none cast");
        return false;
    }
    SyncIn();  // a query sees code moves made since the last step
    SettlePlacedBody();
    const Vector2 dir = direction.Normalized();
    float best = std::max(distance, 0.0f);
    bool found = false;
    for (Collider2D* c : m_colliders) {
        const b2Fixture* f = c->m_fixture;
        if (!f || !f->GetBody()->IsEnabled() || (except && c->m_attached == except)) continue;
        if (accept ? !accept(*c, context) : f->IsSensor()) continue;
        float t = 0;
        Vector2 point, normal;
        if (!SweepAgainst(*f, origin, dir, radius, t, point, normal)) continue;
        // Strictly nearer: of equal touches the earlier collider keeps it.
        if (found ? !(t < best) : t > best) continue;
        best = t;
        found = true;
        hit = {c, c->GetObjectPtr(), origin + dir * t, point, normal, t};
    }
    return found;
}

void PhysicsWorld::RecordRay(Vector2 origin, Vector2 end, const std::vector<RaycastHit2D>& hits) {
    RayRecord r{origin, end, {}};
    for (const RaycastHit2D& h : hits) r.hits.push_back(h.point);
    if (m_rays.size() < static_cast<size_t>(kRecordedRays)) {
        m_rays.push_back(std::move(r));
    } else {
        m_rays[m_nextRay] = std::move(r);
    }
    m_nextRay = (m_nextRay + 1) % kRecordedRays;
}

std::vector<DebugShape> PhysicsWorld::DebugShapes() const {
    SettlePlacedBody();
    std::vector<DebugShape> out;
    for (const Collider2D* c : m_colliders) {
        const b2Fixture* f = c->m_fixture;
        if (!f) continue;
        const b2Transform& xf = f->GetBody()->GetTransform();
        DebugShape d;
        d.kind = f->IsSensor() ? DebugShape::Kind::Trigger : DebugShape::Kind::Solid;
        d.onBody = c->m_attached != nullptr;
        if (f->GetType() == b2Shape::e_circle) {
            auto* circle = static_cast<const b2CircleShape*>(f->GetShape());
            d.center = FromB2(b2Mul(xf, circle->m_p));
            d.radius = circle->m_radius;
            for (int i = 0; i < kDebugCircleSegments; ++i) {
                float t = 2.0f * kPi * static_cast<float>(i) / kDebugCircleSegments;
                d.points.push_back(d.center + Vector2(std::cos(t), std::sin(t)) * d.radius);
            }
        } else {
            auto* polygon = static_cast<const b2PolygonShape*>(f->GetShape());
            d.center = FromB2(b2Mul(xf, polygon->m_centroid));
            for (int i = 0; i < polygon->m_count; ++i)
                d.points.push_back(FromB2(b2Mul(xf, polygon->m_vertices[i])));
        }
        out.push_back(std::move(d));
    }
    if (Physics2D::DebugDraw()) {
        for (size_t i = 0; i < m_rays.size(); ++i) {  // oldest first
            const RayRecord& r = m_rays[(
                m_rays.size() < static_cast<size_t>(kRecordedRays) ? i : (m_nextRay + i) % kRecordedRays)];
            DebugShape d;
            d.kind = DebugShape::Kind::Ray;
            d.points = {r.origin, r.end};
            d.hits = r.hits;
            d.center = r.origin;
            out.push_back(std::move(d));
        }
    }
    return out;
}

Vector2 PhysicsWorld::Gravity() const {
    return FromB2(m_world->GetGravity());
}

void PhysicsWorld::SetGravity(Vector2 g) {
    m_world->SetGravity(ToB2(g));
}

}  // namespace engine
