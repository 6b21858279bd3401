// PhysicsWorld's world made afresh (Rebuild), and a world held as plain
// values and made again elsewhere (Capture, Restore): what a copy of the
// table is made of.
#include <box2d/box2d.h>

#include <algorithm>
#include <cassert>

#include "backends/physics/PhysicsWorld.h"
#include "backends/physics/ShapeCollider2D.h"
#include "engine/Engine.h"

namespace engine {

namespace {
b2Vec2 ToB2(Vector2 v) {
    return {v.x, v.y};
}
Vector2 FromB2(b2Vec2 v) {
    return {v.x, v.y};
}
}  // namespace

// --- A world made afresh ---------------------------------------------------------

void PhysicsWorld::Rebuild() {
    assert(!m_world->IsLocked() && "the world is rebuilt between steps");
    // Moves made by code must reach the old bodies first, because their transforms are what the
    // new bodies start from.
    SyncIn();
    // The order the world is made in is the order of the objects' names, not
    // the order bodies and colliders happened to join: two tables that stand
    // alike are made alike whatever came and went before (a piece taken back
    // to the board joins last wherever it lies in the list).
    m_bodies = CanonicalBodies();
    // Comes after the bodies, since a collider's place depends on its body's index in the new
    // order.
    m_colliders = CanonicalColliders(m_bodies);
    for (Rigidbody2D* rb : m_bodies)
        std::stable_sort(rb->m_colliders.begin(), rb->m_colliders.end(),
                         [](const Collider2D* a, const Collider2D* b) {
                             // The sort is stable, so colliders with equal names keep the order
                             // they had.
                             return a->GetObject().name < b->GetObject().name;
                         });
    // What only the Box2D body knows, copied by value because the bodies go with the old world.
    // Drag, gravity scale and the other settings are read from the component instead.
    struct Was {
        b2Vec2 position, velocity;
        float angle, spin;
        bool enabled;
    };
    std::vector<Was> was;
    was.reserve(m_bodies.size());
    for (const Rigidbody2D* rb : m_bodies) {
        const b2Body& b = *rb->m_body;
        was.push_back(
            {b.GetPosition(), b.GetLinearVelocity(), b.GetAngle(), b.GetAngularVelocity(), b.IsEnabled()});
    }
    std::vector<char> hadFixture;
    hadFixture.reserve(m_colliders.size());
    for (Collider2D* c : m_colliders) {
        // A collider that had no fixture must not gain one by the rebuild.
        hadFixture.push_back(c->m_fixture != nullptr);
        c->m_fixture = nullptr;
    }
    // From here the old bodies are gone: no m_body may be used until the loop below has set it
    // again.
    NewWorld();

    // The order of creation matters, as Box2D's own lists follow it.
    for (size_t i = 0; i < m_bodies.size(); ++i) {
        Rigidbody2D& rb = *m_bodies[i];
        b2BodyDef def;
        def.type = b2_dynamicBody;
        def.position = was[i].position;
        def.angle = was[i].angle;
        def.linearVelocity = was[i].velocity;
        def.angularVelocity = was[i].spin;
        def.linearDamping = rb.m_drag;
        def.angularDamping = rb.m_angularDrag;
        def.gravityScale = rb.m_gravityScale;
        def.fixedRotation = rb.m_freezeRotation;
        def.bullet = rb.m_detection == CollisionDetectionMode2D::Continuous;
        def.allowSleep = false;
        def.enabled = was[i].enabled;
        rb.m_body = m_world->CreateBody(&def);
    }
    for (size_t i = 0; i < m_colliders.size(); ++i) {
        Collider2D& c = *m_colliders[i];
        if (!hadFixture[i]) continue;
        // Fixtures come from the shapes already built, so they match the former ones whatever the
        // objects' transforms would give now. A collider without a Rigidbody2D goes on the shared
        // static body.
        MakeFixture(c, c.m_attached ? *c.m_attached->m_body : *m_static);
    }
    // Only once all fixtures are on, because rotational inertia is worked out from them and scaled
    // to the mass.
    for (Rigidbody2D* rb : m_bodies) ApplyMass(*rb);
    // Collisions recorded in the old world and not yet sent are dropped.
    m_collisions.clear();
}

std::vector<Rigidbody2D*> PhysicsWorld::CanonicalBodies() const {
    std::vector<Rigidbody2D*> bodies = m_bodies;
    std::stable_sort(bodies.begin(), bodies.end(), [](const Rigidbody2D* a, const Rigidbody2D* b) {
        return a->GetObject().name < b->GetObject().name;
    });
    return bodies;
}

std::vector<Collider2D*> PhysicsWorld::CanonicalColliders(const std::vector<Rigidbody2D*>& bodies) const {
    // The static body's -1 sorts ahead of index 0. A body not in the list gets the list's size and
    // sorts last: with two bodies the keys are -1, 0, 1 and then 2.
    auto bodyIndex = [&bodies](const Rigidbody2D* rb) {
        if (!rb) return -1;
        return static_cast<int>(std::find(bodies.begin(), bodies.end(), rb) - bodies.begin());
    };
    // Sorts a copy, so Capture can ask for this order without changing the world's own.
    std::vector<Collider2D*> colliders = m_colliders;
    std::stable_sort(colliders.begin(), colliders.end(), [&](const Collider2D* a, const Collider2D* b) {
        const int ia = bodyIndex(a->m_attached), ib = bodyIndex(b->m_attached);
        if (ia != ib) return ia < ib;
        return a->GetObject().name < b->GetObject().name;
    });
    return colliders;
}

WorldState PhysicsWorld::Capture() {
    // Brings the bodies up to date with moves made by code, so the places read below are current.
    SyncIn();
    const std::vector<Rigidbody2D*> bodies = CanonicalBodies();
    const std::vector<Collider2D*> colliders = CanonicalColliders(bodies);
    WorldState st;
    st.gravity = FromB2(m_world->GetGravity());
    for (const Rigidbody2D* rb : bodies) {
        const b2Body& b = *rb->m_body;
        WorldState::Body w;
        w.name = rb->GetObject().name;
        w.tag = rb->GetObject().tag;
        w.position = FromB2(b.GetPosition());
        w.velocity = FromB2(b.GetLinearVelocity());
        w.pendingForce = rb->m_pendingForce;
        w.angle = b.GetAngle();
        w.spin = b.GetAngularVelocity();
        w.mass = rb->m_mass;
        w.drag = rb->m_drag;
        w.angularDrag = rb->m_angularDrag;
        w.gravityScale = rb->m_gravityScale;
        w.freezeRotation = rb->m_freezeRotation;
        w.bullet = rb->m_detection == CollisionDetectionMode2D::Continuous;
        w.enabled = b.IsEnabled();
        st.bodies.push_back(std::move(w));
    }
    // Here -1 stands for the static body, and Restore reads it that way.
    auto bodyIndex = [&bodies](const Rigidbody2D* rb) {
        for (size_t i = 0; i < bodies.size(); ++i)
            if (bodies[i] == rb) return static_cast<int>(i);
        return -1;
    };
    for (const Collider2D* c : colliders) {
        WorldState::Collider w;
        w.name = c->GetObject().name;
        w.tag = c->GetObject().tag;
        w.body = bodyIndex(c->m_attached);
        // Tells Restore whether to put the collider on the body's own object or on a child of it.
        w.onBodyObject = c->m_attached && &c->GetObject() == &c->m_attached->GetObject();
        // The shape as last built, in the body's frame, which is the form ShapeCollider2D holds.
        w.shape = c->m_builtShape;
        w.trigger = c->m_isTrigger;
        w.hasFixture = c->m_fixture != nullptr;
        w.material = c->m_material;
        st.colliders.push_back(std::move(w));
    }
    auto colliderIndex = [&colliders](const Collider2D* c) {
        for (size_t i = 0; i < colliders.size(); ++i)
            if (colliders[i] == c) return static_cast<int>(i);
        return -1;
    };
    for (const TriggerPair& p : m_pairs) {
        int a = colliderIndex(p.a), b = colliderIndex(p.b);
        if (a < 0 || b < 0) continue;
        // Pairs are kept by join order but stored by canonical index, and the two can disagree: a
        // pair whose earlier collider has index 5 and later one index 2 is stored as 2, 5.
        if (b < a) std::swap(a, b);
        st.pairs.push_back({a, b, p.announced});
    }
    // Sorting by index makes the list independent of the order in which colliders joined.
    std::sort(st.pairs.begin(), st.pairs.end(), [](const WorldState::Pair& x, const WorldState::Pair& y) {
        return x.a < y.a || (x.a == y.a && x.b < y.b);
    });
    return st;
}

// Makes the objects and fills in their components between BeginBuild and EndBuild, then corrects
// the bodies to the exact values, adds the touching pairs and rebuilds. The corrections have to
// wait for EndBuild, as they need the Box2D bodies.
PhysicsWorld::Restored PhysicsWorld::Restore(Engine& target, const WorldState& st) {
    Restored out;
    PhysicsWorld& to = Of(target);
    to.m_world->SetGravity(ToB2(st.gravity));
    target.BeginBuild();
    // Bodies first, then the colliders: the lists stand in the state's order,
    // which is the order Rebuild makes them in.
    for (const WorldState::Body& w : st.bodies) {
        Object* o = target.CreateObject(w.name);
        o->tag = w.tag;
        // The object has no parent, so its local place is its world place.
        o->SetLocalPosition({w.position.x, w.position.y, 0});
        o->SetLocalAngle(w.angle * kRad2Deg);
        auto* rb = o->AddComponent<Rigidbody2D>();
        rb->m_mass = w.mass;
        rb->m_drag = w.drag;
        rb->m_angularDrag = w.angularDrag;
        rb->m_gravityScale = w.gravityScale;
        rb->m_freezeRotation = w.freezeRotation;
        rb->m_detection =
            w.bullet ? CollisionDetectionMode2D::Continuous : CollisionDetectionMode2D::Discrete;
        rb->m_pendingForce = w.pendingForce;
        rb->m_pendingVelocity = w.velocity;
        out.bodies.push_back(rb);
    }
    for (const WorldState::Collider& w : st.colliders) {
        // A negative index means the static body, and one beyond the list is treated the same.
        Rigidbody2D* body = w.body >= 0 && static_cast<size_t>(w.body) < out.bodies.size()
                                ? out.bodies[static_cast<size_t>(w.body)]
                                : nullptr;
        // A collider that was not on the body's own object gets a child of it, so that the search
        // through its ancestors finds this body. Without a body the object has no parent and the
        // collider is static.
        Object* o = body && w.onBodyObject ? &body->GetObject()
                                           : target.CreateObject(w.name, body ? &body->GetObject() : nullptr);
        // The body's object already has its own tag from the loop above.
        if (!(body && w.onBodyObject)) o->tag = w.tag;
        auto* c = o->AddComponent<ShapeCollider2D>();
        c->m_shape = w.shape;
        c->m_isTrigger = w.trigger;
        c->m_material = w.material;
        out.colliders.push_back(c);
    }
    target.EndBuild();

    // The bodies stand exactly where the state says (their objects' angles
    // went through degrees) and move as it says.
    for (size_t i = 0; i < out.bodies.size(); ++i) {
        Rigidbody2D& rb = *out.bodies[i];
        if (!rb.m_body) continue;
        const WorldState::Body& w = st.bodies[i];
        rb.m_body->SetTransform(ToB2(w.position), w.angle);
        rb.m_body->SetLinearVelocity(ToB2(w.velocity));
        rb.m_body->SetAngularVelocity(w.spin);
        rb.m_body->SetEnabled(w.enabled);
        // Marks body and object as agreeing. Otherwise the next sync would take the object for
        // moved and put its rounded angle back on the body.
        rb.m_writtenX = w.position.x;
        rb.m_writtenY = w.position.y;
        rb.m_writtenAngle = rb.m_body->GetAngle();
        rb.m_syncedVersion = rb.GetObject().TransformVersion();
    }
    // Building changed these transforms too, which must not count as a move by code when Rebuild
    // syncs.
    for (Collider2D* c : to.m_colliders) c->m_syncedVersion = c->GetObject().TransformVersion();
    // The overlaps under way, so the copy sends no enter for what already touched.
    for (const WorldState::Pair& p : st.pairs) {
        if (p.a < 0 || p.b < 0 || static_cast<size_t>(p.a) >= out.colliders.size() ||
            static_cast<size_t>(p.b) >= out.colliders.size())
            continue;
        Collider2D* a = out.colliders[static_cast<size_t>(p.a)];
        Collider2D* b = out.colliders[static_cast<size_t>(p.b)];
        // A collider that has not joined a world has no join order to make a key from.
        if (!a->m_world || !b->m_world || a == b) continue;
        // The key needs the earlier joiner first, or the same pair could appear under two keys and
        // FindPair's ordering would not hold.
        if (b->m_joinOrder < a->m_joinOrder) std::swap(a, b);
        to.m_pairs.push_back(
            {a->m_joinOrder, b->m_joinOrder, a, b, Ref<Collider2D>(a), Ref<Collider2D>(b), p.announced});
    }
    std::sort(to.m_pairs.begin(), to.m_pairs.end());
    // Unique only drops neighbours, so the sort has to come first.
    to.m_pairs.erase(std::unique(to.m_pairs.begin(), to.m_pairs.end(),
                                 [](const TriggerPair& x, const TriggerPair& y) { return x.SameAs(y); }),
                     to.m_pairs.end());
    // Last, so that nothing of the order in which the build added things stays in Box2D's state.
    // The pairs added above carry over.
    to.Rebuild();
    return out;
}

}  // namespace engine
