/*
 * Turns a WorldState into JSON and builds one back from JSON that may hold anything. ToJson writes
 * what it is given without checks; the limits are held on reading. FromJson fills a local
 * WorldState through one Reader, which remembers the first failure, and hands it over once
 * everything has passed. Bodies are read before colliders and colliders before pairs, since
 * indices are checked against the length of the list before.
 */
#include "backends/physics/WorldState.h"

#include <cmath>
#include <nlohmann/json.hpp>

namespace engine {

namespace {

using nlohmann::json;

// Caps on what a saved world may hold: our table has a few dozen of each.
constexpr size_t kMaxBodies = 256;
constexpr size_t kMaxColliders = 512;
constexpr size_t kMaxPairs = 4096;
constexpr size_t kMaxName = 64;

json Vec(Vector2 v) {
    return json::array({v.x, v.y});
}

// Typed field access with a sticky failure: a method that finds a missing or unfit value calls
// Fail and returns a default, so a caller can read a run of fields and look at ok afterwards.
// Nothing sets ok back to true, so one Reader serves one parse.
struct Reader {
    std::string* error;
    bool ok = true;

    bool Fail(const std::string& why) {
        // The first reason is kept and later ones are dropped; error may be null. The constant
        // false lets FromJson fail and return in one statement.
        if (ok && error) *error = why;
        ok = false;
        return false;
    }
    float Float(const json& j, const char* key) {
        auto it = j.find(key);
        if (it == j.end() || !it->is_number()) {
            Fail(std::string("missing number '") + key + "'");
            return 0;
        }
        const double d = it->get<double>();
        // Judged as a double, before the cast: 1e39 is finite here but does not fit a float, whose
        // largest value is near 3.4e38.
        if (!std::isfinite(d) || std::fabs(d) > 1e30) {
            Fail(std::string("'") + key + "' is out of range");
            return 0;
        }
        return static_cast<float>(d);
    }
    Vector2 Vec(const json& j, const char* key) {
        auto it = j.find(key);
        if (it == j.end() || !it->is_array() || it->size() != 2 || !(*it)[0].is_number() ||
            !(*it)[1].is_number()) {
            Fail(std::string("'") + key + "' is not a pair of numbers");
            return {};
        }
        const double x = (*it)[0].get<double>(), y = (*it)[1].get<double>();
        if (!std::isfinite(x) || !std::isfinite(y) || std::fabs(x) > 1e30 || std::fabs(y) > 1e30) {
            Fail(std::string("'") + key + "' is out of range");
            return {};
        }
        return {static_cast<float>(x), static_cast<float>(y)};
    }
    bool Bool(const json& j, const char* key) {
        auto it = j.find(key);
        if (it == j.end() || !it->is_boolean()) {
            Fail(std::string("missing flag '") + key + "'");
            return false;
        }
        return it->get<bool>();
    }
    int Int(const json& j, const char* key, int lo, int hi) {
        auto it = j.find(key);
        // A number written as 2.0 is a float to the JSON library and is refused, while 2 passes.
        if (it == j.end() || !it->is_number_integer()) {
            Fail(std::string("missing whole number '") + key + "'");
            return lo;
        }
        // Wide enough that 4294967296 fails the range check; read straight into an int it could
        // wrap to 0.
        const auto v = it->get<long long>();
        if (v < lo || v > hi) {
            Fail(std::string("'") + key + "' is out of range");
            return lo;
        }
        return static_cast<int>(v);
    }
    std::string Text(const json& j, const char* key) {
        auto it = j.find(key);
        if (it == j.end() || !it->is_string() || it->get_ref<const std::string&>().size() > kMaxName) {
            Fail(std::string("missing or overlong text '") + key + "'");
            return {};
        }
        return it->get<std::string>();
    }
};

}  // namespace

json ToJson(const WorldState& st) {
    json bodies = json::array();
    for (const WorldState::Body& b : st.bodies)
        bodies.push_back({{"name", b.name},
                          {"tag", b.tag},
                          {"p", Vec(b.position)},
                          {"v", Vec(b.velocity)},
                          {"f", Vec(b.pendingForce)},
                          {"a", b.angle},
                          {"w", b.spin},
                          {"m", b.mass},
                          {"drag", b.drag},
                          {"adrag", b.angularDrag},
                          {"g", b.gravityScale},
                          {"fixed", b.freezeRotation},
                          {"bullet", b.bullet},
                          {"on", b.enabled}});
    json colliders = json::array();
    for (const WorldState::Collider& c : st.colliders) {
        // The kind of shape has no field of its own: a circle is written with c and r, a box with
        // corners, and FromJson tells them apart by whether corners is there.
        json shape;
        if (c.shape.circle) {
            shape = {{"c", Vec(c.shape.center)}, {"r", c.shape.radius}};
        } else {
            json corners = json::array();
            for (const Vector2& p : c.shape.corners) corners.push_back(Vec(p));
            shape = {{"corners", corners}};
        }
        colliders.push_back({{"name", c.name},
                             {"tag", c.tag},
                             {"body", c.body},
                             {"own", c.onBodyObject},
                             {"shape", shape},
                             {"trigger", c.trigger},
                             {"fixture", c.hasFixture},
                             {"bounce", c.material.bounciness},
                             {"friction", c.material.friction},
                             {"threshold", c.material.restitutionThreshold}});
    }
    json pairs = json::array();
    // A pair is a bare triple, so its order matters: colliders 2 and 5, announced, become [2, 5,
    // true].
    for (const WorldState::Pair& p : st.pairs) pairs.push_back(json::array({p.a, p.b, p.announced}));
    return {{"gravity", Vec(st.gravity)}, {"bodies", bodies}, {"colliders", colliders}, {"pairs", pairs}};
}

bool FromJson(const json& j, WorldState& out, std::string* error) {
    Reader r{error};
    if (!j.is_object()) return r.Fail("a world is an object");
    // Filled in place of out, so each early return below leaves the caller's world as it was.
    WorldState st;
    st.gravity = r.Vec(j, "gravity");
    const auto bodies = j.find("bodies");
    const auto colliders = j.find("colliders");
    const auto pairs = j.find("pairs");
    if (bodies == j.end() || !bodies->is_array() || bodies->size() > kMaxBodies)
        return r.Fail("'bodies' is not a list of at most 256");
    if (colliders == j.end() || !colliders->is_array() || colliders->size() > kMaxColliders)
        return r.Fail("'colliders' is not a list of at most 512");
    if (pairs == j.end() || !pairs->is_array() || pairs->size() > kMaxPairs)
        return r.Fail("'pairs' is not a list of at most 4096");
    for (const json& b : *bodies) {
        if (!b.is_object()) return r.Fail("a body is an object");
        WorldState::Body w;
        w.name = r.Text(b, "name");
        w.tag = r.Text(b, "tag");
        w.position = r.Vec(b, "p");
        w.velocity = r.Vec(b, "v");
        w.pendingForce = r.Vec(b, "f");
        w.angle = r.Float(b, "a");
        w.spin = r.Float(b, "w");
        w.mass = r.Float(b, "m");
        w.drag = r.Float(b, "drag");
        w.angularDrag = r.Float(b, "adrag");
        w.gravityScale = r.Float(b, "g");
        w.freezeRotation = r.Bool(b, "fixed");
        w.bullet = r.Bool(b, "bullet");
        w.enabled = r.Bool(b, "on");
        // A number that failed came back as 0, so these rules apply only while r.ok holds;
        // otherwise a missing mass would be judged as a mass of 0. The loop then goes on, and the
        // check of r.ok at the end refuses the world.
        if (r.ok && !(w.mass > 0)) return r.Fail("a body's mass is positive");
        if (r.ok && (w.drag < 0 || w.angularDrag < 0)) return r.Fail("a body's drag is not negative");
        st.bodies.push_back(std::move(w));
    }
    // Now that the bodies are final, their count bounds the collider indices: with 3 bodies, body
    // may be -1 to 2, and with none only -1 passes.
    const int bodyCount = static_cast<int>(st.bodies.size());
    for (const json& c : *colliders) {
        if (!c.is_object()) return r.Fail("a collider is an object");
        WorldState::Collider w;
        w.name = r.Text(c, "name");
        w.tag = r.Text(c, "tag");
        w.body = r.Int(c, "body", -1, bodyCount - 1);
        w.onBodyObject = r.Bool(c, "own");
        if (r.ok && w.onBodyObject && w.body < 0)
            return r.Fail("a collider on a body's own object needs the body");
        w.trigger = r.Bool(c, "trigger");
        w.hasFixture = r.Bool(c, "fixture");
        w.material.bounciness = r.Float(c, "bounce");
        w.material.friction = r.Float(c, "friction");
        w.material.restitutionThreshold = r.Float(c, "threshold");
        const auto shape = c.find("shape");
        if (shape == c.end() || !shape->is_object()) return r.Fail("a collider has a shape");
        // A corners key decides for a box, even when c or r is present too; without it the shape
        // must be a circle.
        if (shape->contains("corners")) {
            const json& corners = (*shape)["corners"];
            if (!corners.is_array() || corners.size() != 4) return r.Fail("a box has four corners");
            w.shape.circle = false;
            for (size_t i = 0; i < 4; ++i) {
                // Vec looks values up by key, so the bare [x, y] is wrapped in a one-key object to
                // share its checks; a bad corner is therefore reported as 'p'.
                const json pair = {{"p", corners[i]}};
                w.shape.corners[i] = r.Vec(pair, "p");
            }
        } else {
            w.shape.circle = true;
            w.shape.center = r.Vec(*shape, "c");
            w.shape.radius = r.Float(*shape, "r");
            if (r.ok && !(w.shape.radius >= 0)) return r.Fail("a circle's radius is not negative");
        }
        st.colliders.push_back(std::move(w));
    }
    const int colliderCount = static_cast<int>(st.colliders.size());
    for (const json& p : *pairs) {
        if (!p.is_array() || p.size() != 3 || !p[0].is_number_integer() || !p[1].is_number_integer() ||
            !p[2].is_boolean())
            return r.Fail("a pair is [a, b, announced]");
        const auto a = p[0].get<long long>(), b = p[1].get<long long>();
        // Compared as long long, ahead of the narrowing casts. With 3 colliders, 0 to 2 are valid,
        // and a collider cannot pair with itself.
        if (a < 0 || b < 0 || a >= colliderCount || b >= colliderCount || a == b)
            return r.Fail("a pair names colliders that are not there");
        st.pairs.push_back({static_cast<int>(a), static_cast<int>(b), p[2].get<bool>()});
    }
    // Failures that the Reader's methods recorded without an early return are caught here, such as
    // a missing gravity.
    if (!r.ok) return false;
    out = std::move(st);
    return true;
}

}  // namespace engine
