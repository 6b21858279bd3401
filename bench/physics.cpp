// A carrom break: 19 coins in their rings, the striker shot up into them,
// four borders, four pockets and four more sensors, 400 steps of 0.02 s.
// Our layer (objects, components, Engine::Frame with transform sync and
// events) against bare Box2D stepping the same bodies. Box2D's profiling clock
// is switched off for the whole process (PhysicsWorld.cpp), so neither side pays
// for it; the bare side's profile is read to show that it really is off.
#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <cmath>
#include <cstdio>
#include <vector>

#include "backends/physics/Physics2D.h"
#include "engine/Engine.h"

using namespace engine;

namespace {

// Builds the same table twice from shared constants and placement functions, once through engine
// objects and components and once through direct Box2D calls, so geometry and starting shot can't
// drift apart. Each benchmark iteration creates a fresh world, fires the striker, runs the steps
// and leaves the striker's final spot in a global. RatioReporter gathers the timings as runs
// finish, then prints the ratio, both final spots and the clock check. A change to bodies,
// materials or stepping on one side has to be mirrored on the other or the ratio loses its
// meaning.
constexpr int kSteps = 400;
constexpr float kStep = 0.02f;
constexpr float kCoinRadius = 0.105f, kStrikerRadius = 0.14f, kPocketRadius = 0.15f;
constexpr float kHalfTable = 2.5f, kBorderThickness = 0.2f;
constexpr float kDrag = 2.5f, kBounce = 0.7f, kThreshold = 0.1f;
constexpr float kCoinMass = 1.0f, kStrikerMass = 2.0f;

struct Disc {
    float x, y, r;
    bool pocket;
};

// One centre coin, six at distance d, then twelve alternating between 2d and 1.732d (about the
// square root of 3), which makes a hexagonal packing. With d = 0.212 neighbouring centres are one
// d apart, leaving a 0.002 gap so no coins start in contact.
std::vector<Vector2> CoinPlaces() {
    std::vector<Vector2> out{{0, 0}};
    const float d = 2 * kCoinRadius + 0.002f;
    for (int i = 0; i < 6; ++i) out.push_back(Rotate({0, d}, 60.0f * i));
    for (int i = 0; i < 12; ++i) out.push_back(Rotate({0, (i % 2 ? 1.732f : 2.0f) * d}, 30.0f * i));
    return out;
}

// Centres lie one pocket radius inside the border faces: 2.5 - 0.15 = 2.35, so each pocket just
// reaches both walls of its corner. The small sensor sits 0.4 further in along x, at 1.95, clear
// of the pocket's edge.
std::vector<Disc> Sensors() {
    std::vector<Disc> out;
    const float c = kHalfTable - kPocketRadius;
    for (float sx : {-1.0f, 1.0f})
        for (float sy : {-1.0f, 1.0f}) {
            out.push_back({sx * c, sy * c, kPocketRadius, true});
            out.push_back({sx * (c - 0.4f), sy * c, 0.05f, false});
        }
    return out;
}

// Centre and half extents, the form SetAsBox takes; the layer's SetSize is given them doubled.
struct BorderBox {
    float x, y, hx, hy;
};

// Centres at 2.6 with half thickness 0.1 put the inner faces exactly at 2.5. The half length of
// 2.7 makes the bars overlap at the corners, so nothing can slip out between them.
std::vector<BorderBox> Borders() {
    const float h = kHalfTable + kBorderThickness / 2, len = kHalfTable + kBorderThickness;
    return {{0, -h, len, kBorderThickness / 2},
            {0, h, len, kBorderThickness / 2},
            {-h, 0, kBorderThickness / 2, len},
            {h, 0, kBorderThickness / 2, len}};
}

// The 0.05 offset makes the striker meet the lowest coin, at x = 0, slightly off centre, so the
// break is not a mirror image.
const Vector2 kStrikerStart{0.05f, -1.6f};
const Vector2 kShot{0, 25};

// The game's pieces react to events; here they only have to receive them.
struct Listener : Component {
    int events = 0;
    void OnCollisionEnter2D(const Collision2D&) override { ++events; }
    void OnTriggerEnter2D(Collider2D&) override { ++events; }
    void OnTriggerStay2D(Collider2D&) override { ++events; }
    void OnTriggerExit2D(Collider2D&) override { ++events; }
};

// Where the striker ended (x + 1000 y): equal values show both runs did the same work.
float g_layerX = 0, g_bareX = 0;
// Box2D's own timing of the bare world's steps: zero when its clock is off.
float g_bareProfiled = 0;

// Building and tearing down the engine happen inside the timed loop, as the world's do on the bare
// side, so both ratios and per-step figures include setup.
void BM_Layer(benchmark::State& state) {
    for (auto _ : state) {
        Engine eng;
        Physics2D::SetGravity({0, 0});
        PhysicsMaterial2D mat{kBounce, 0.2f, kThreshold};
        for (const BorderBox& b : Borders()) {
            Object* o = eng.CreateObject("border");
            o->SetPosition({b.x, b.y});
            auto* box = o->AddComponent<BoxCollider2D>();
            box->SetSize({2 * b.hx, 2 * b.hy});
            box->SetMaterial(mat);
        }
        for (const Disc& s : Sensors()) {
            Object* o = eng.CreateObject(s.pocket ? "pocket" : "sensor");
            o->SetPosition({s.x, s.y});
            auto* c = o->AddComponent<CircleCollider2D>();
            c->SetRadius(s.r);
            c->SetIsTrigger(true);
            o->AddComponent<Listener>();
        }
        auto piece = [&](const char* name, Vector2 at, float r, float mass) {
            Object* o = eng.CreateObject(name);
            o->SetPosition(at);
            auto* rb = o->AddComponent<Rigidbody2D>();
            rb->SetGravityScale(0);
            rb->SetDrag(kDrag);
            rb->SetMass(mass);
            auto* c = o->AddComponent<CircleCollider2D>();
            c->SetRadius(r);
            c->SetMaterial(mat);
            o->AddComponent<Listener>();
            return rb;
        };
        for (Vector2 p : CoinPlaces()) piece("coin", p, kCoinRadius, kCoinMass);
        Rigidbody2D* striker = piece("striker", kStrikerStart, kStrikerRadius, kStrikerMass);
        // At speed 25 the striker covers 0.5 in a 0.02 step, more than a coin's 0.21 diameter, so
        // discrete detection could carry it past a coin. The bare side's SetBullet matches this.
        striker->SetCollisionDetection(CollisionDetectionMode2D::Continuous);
        striker->SetVelocity(kShot);
        for (int i = 0; i < kSteps; ++i) eng.Frame(kStep);
        g_layerX = striker->Position().x + 1000 * striker->Position().y;
    }
    // Inverting the rate gives time divided by steps: 10 iterations taking 0.04 s are 4000 steps,
    // or 0.00001 s each.
    state.counters["us_per_step"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kSteps,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_BareBox2D(benchmark::State& state) {
    for (auto _ : state) {
        b2World world({0, 0});
        // Sleeping bodies would drop out of the solver once at rest and make the later steps
        // cheaper.
        world.SetAllowSleeping(false);
        b2BodyDef sd;
        // A default b2BodyDef is a static body at the origin, so border and sensor shapes carry
        // their own table positions.
        b2Body* ground = world.CreateBody(&sd);
        // Shared by borders and pieces. CreateFixture clones the shape, so pointing fd at a local
        // is fine as long as shape is set again before each call.
        b2FixtureDef fd;
        fd.density = 1;
        fd.friction = 0.2f;
        fd.restitution = kBounce;
        fd.restitutionThreshold = kThreshold;
        for (const BorderBox& b : Borders()) {
            b2PolygonShape box;
            box.SetAsBox(b.hx, b.hy, {b.x, b.y}, 0);
            fd.shape = &box;
            ground->CreateFixture(&fd);
        }
        for (const Disc& s : Sensors()) {
            b2CircleShape c;
            c.m_p.Set(s.x, s.y);
            c.m_radius = s.r;
            // Works on a copy because fd is used again for the pieces, which must stay solid.
            b2FixtureDef sensor = fd;
            sensor.shape = &c;
            sensor.isSensor = true;
            ground->CreateFixture(&sensor);
        }
        auto piece = [&](Vector2 at, float r, float mass) {
            b2BodyDef bd;
            bd.type = b2_dynamicBody;
            bd.position.Set(at.x, at.y);
            bd.linearDamping = kDrag;
            bd.angularDamping = 0.05f;
            bd.gravityScale = 0;
            b2Body* b = world.CreateBody(&bd);
            b2CircleShape c;
            c.m_radius = r;
            fd.shape = &c;
            b->CreateFixture(&fd);
            b2MassData md;
            b->GetMassData(&md);
            // Density 1 gives a coin a mass of about 0.0346, so its inertia is scaled by about
            // 28.9 to suit mass 1. This must come before md.mass is overwritten, since the factor
            // divides by the old mass.
            md.I *= mass / md.mass;
            md.mass = mass;
            b->SetMassData(&md);
            return b;
        };
        for (Vector2 p : CoinPlaces()) piece(p, kCoinRadius, kCoinMass);
        b2Body* striker = piece(kStrikerStart, kStrikerRadius, kStrikerMass);
        striker->SetBullet(true);
        striker->SetLinearVelocity({kShot.x, kShot.y});
        for (int i = 0; i < kSteps; ++i) {
            world.Step(kStep, 8, 3);
            // Accumulates over every iteration without a reset, so a single nonzero profile is
            // enough to show.
            g_bareProfiled += world.GetProfile().step;
        }
        g_bareX = striker->GetPosition().x + 1000 * striker->GetPosition().y;
    }
    state.counters["us_per_step"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kSteps,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

BENCHMARK(BM_Layer)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BareBox2D)->Unit(benchmark::kMicrosecond);

// Times both as the library does, then states the ratio the layer is held to.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    // When a batch holds both single runs and their mean, both are kept, which leaves the average
    // unchanged: 10, 14 and their mean 12 still average 12.
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            // Repetitions: average the runs themselves, or take the mean when only aggregates are reported.
            if (r.run_type != Run::RT_Iteration && r.aggregate_name != "mean") continue;
            if (r.run_name.function_name == "BM_Layer") m_layer.push_back(r.GetAdjustedRealTime());
            if (r.run_name.function_name == "BM_BareBox2D") m_bare.push_back(r.GetAdjustedRealTime());
        }
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        // A filter that leaves out either benchmark leaves its list empty; returning here avoids
        // dividing by zero in Mean.
        if (m_layer.empty() || m_bare.empty()) return;
        std::printf("physics layer / bare Box2D = %.3f (goal <= 1.15); striker ends at %.6f vs %.6f\n",
                    Mean(m_layer) / Mean(m_bare), g_layerX, g_bareX);
        std::printf("Box2D's profiling clock: %s\n",
                    g_bareProfiled == 0 ? "off on both sides" : "RUNNING (the ratio includes it)");
    }

private:
    static double Mean(const std::vector<double>& v) {
        double sum = 0;
        for (double x : v) sum += x;
        return sum / static_cast<double>(v.size());
    }
    std::vector<double> m_layer, m_bare;
};

}  // namespace

// A hand-written main is needed to pass in the reporter. The goal is only printed: the exit code
// is 0 whatever the ratio.
int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
