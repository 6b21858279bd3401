#pragma once
// Box2D's world written out bit for bit, for tests that hold two ways of doing
// the same work to the same result: every body's transform, centre and speeds,
// every fixture's boxes, the broad phase's tree (each proxy's fat box by its
// id, which is its leaf's node, and the order in which queries walk the tree
// from the whole world and from each leaf's box, with the tree's height,
// balance and quality) and the contacts in the world's order. Fixtures are
// named by their body's place in the world's list and their own on the body.
#include <box2d/box2d.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace box2d_state {

inline void Bits(std::ostream& out, float f) {
    uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    out << std::hex << u << std::dec << ' ';
}
inline void Bits(std::ostream& out, const b2Vec2& v) {
    Bits(out, v.x);
    Bits(out, v.y);
}
inline void Bits(std::ostream& out, const b2AABB& box) {
    Bits(out, box.lowerBound);
    Bits(out, box.upperBound);
}

// The tree's ids in the order a query meets them.
struct Walk {
    std::vector<int32> ids;
    bool QueryCallback(int32 id) {
        ids.push_back(id);
        return true;
    }
};

// Every body's transform, centre and speeds, in the world's order.
inline std::string BodiesOf(const b2World& world) {
    std::ostringstream out;
    int bodyIndex = 0;
    for (const b2Body* b = world.GetBodyList(); b; b = b->GetNext(), ++bodyIndex) {
        out << "body " << bodyIndex << ' ';
        const b2Transform& xf = b->GetTransform();
        Bits(out, xf.p);
        Bits(out, xf.q.s);
        Bits(out, xf.q.c);
        Bits(out, b->GetAngle());
        Bits(out, b->GetWorldCenter());
        Bits(out, b->GetLinearVelocity());
        Bits(out, b->GetAngularVelocity());
        out << b->IsEnabled() << b->IsAwake() << '\n';
    }
    return out.str();
}

// The fixtures' boxes, the tree and the contacts.
inline std::string BroadPhaseOf(const b2World& world) {
    std::ostringstream out;
    std::map<const b2Fixture*, std::string> names;
    int bodyIndex = 0;
    for (const b2Body* b = world.GetBodyList(); b; b = b->GetNext(), ++bodyIndex) {
        int fixtureIndex = 0;
        for (const b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext(), ++fixtureIndex) {
            names[f] = std::to_string(bodyIndex) + "." + std::to_string(fixtureIndex);
            out << "fixture " << names[f] << ' ';
            if (b->IsEnabled())
                for (int32 i = 0; i < f->GetShape()->GetChildCount(); ++i) Bits(out, f->GetAABB(i));
            out << '\n';
        }
    }

    const b2BroadPhase& broadPhase = world.GetContactManager().m_broadPhase;
    const b2AABB everywhere{{-1e30f, -1e30f}, {1e30f, 1e30f}};
    Walk all;
    broadPhase.Query(&all, everywhere);
    out << "tree " << world.GetProxyCount() << ' ' << world.GetTreeHeight() << ' ' << world.GetTreeBalance()
        << ' ';
    Bits(out, world.GetTreeQuality());
    out << '\n';
    for (int32 id : all.ids) {
        const auto* proxy = static_cast<const b2FixtureProxy*>(broadPhase.GetUserData(id));
        out << "  proxy " << id << ' ' << names[proxy->fixture] << '/' << proxy->childIndex << ' ';
        Bits(out, broadPhase.GetFatAABB(id));
        Walk near;
        broadPhase.Query(&near, broadPhase.GetFatAABB(id));
        out << "meets";
        for (int32 other : near.ids) out << ' ' << other;
        out << '\n';
    }

    out << "contacts " << world.GetContactCount() << '\n';
    for (const b2Contact* c = world.GetContactList(); c; c = c->GetNext()) {
        out << "  " << names[c->GetFixtureA()] << '/' << c->GetChildIndexA() << ' ' << names[c->GetFixtureB()]
            << '/' << c->GetChildIndexB() << ' ' << c->IsTouching() << c->IsEnabled() << ' '
            << c->GetManifold()->pointCount << '\n';
    }
    return out.str();
}

inline std::string Of(const b2World& world) {
    return BodiesOf(world) + BroadPhaseOf(world);
}

}  // namespace box2d_state
