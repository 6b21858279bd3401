// What the table model's copies cost next to bare Box2D doing the same work,
// on a real Playing scene (two players, headless) at the break and after ten
// shots played in the scene:
//   Copy         one Table::Copy() of the live table (made and dropped);
//   Capture      the live world's PhysicsWorld::Capture alone (part of a copy);
//   BareBuild    a plain b2World built from that captured WorldState, as
//                PhysicsWorld::Rebuild builds its own (made and dropped);
//   CopiedShot   copy->Play(side, intent) to rest, on a fresh copy each time;
//                only Play is timed (the copy is made before the clock starts
//                and dropped after it stops);
//   BareShot     the same shot in the bare world: the striker placed and
//                launched as Play does it, stepped exactly as many steps as
//                Play took, no rules and no events; only the steps are timed.
// Each shot is one of a fixed seeded set of intents, timed kRounds times with
// this thread's CPU clock (the machine is shared) and kept at its fastest; the
// summary gives median, 95th percentile and worst over the set, and the ratios
// ours / bare measured in this run. Box2D's profiling clock and its overlap
// test are interposed for every caller in the process (PhysicsWorld.cpp), the
// bare side included, as in bench_physics.
#include <benchmark/benchmark.h>
#include <box2d/box2d.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <functional>
#include <memory>
#include <vector>

#include "RatioReporter.h"
#include "app_state/GS.h"
#include "app_state/MatchSetup.h"
#include "backends/os/Preferences.h"
#include "backends/os/WebClient.h"
#include "backends/physics/Physics2D.h"
#include "backends/physics/PhysicsWorld.h"
#include "backends/physics/WorldState.h"
#include "carrom/BoardScript.h"
#include "carrom/Striker.h"
#include "carrom/Tags.h"
#include "carrom/Tokan.h"
#include "engine/Engine.h"
#include "engine/ui/EventSystem.h"
#include "scenes/GlobalState.h"
#include "scenes/Scenes.h"
#include "scenes/carrom/TableViews.h"

namespace {

constexpr double kFrame = 1.0 / 60;
constexpr uint64_t kMatchSeed = 7;
constexpr uint64_t kShotSeed = 2027;  // the scene's shots before the mid-game table
constexpr uint64_t kIntentSeed = 4049;
constexpr int kMidGameShots = 10;
constexpr int kIntents = 200;
constexpr int kRounds = 5;            // timings of each shot; the fastest is kept
constexpr float kAimedPercent = 70;   // intents aimed at a piece; the rest go anywhere forward
constexpr float kSpreadDegrees = 80;  // either side of straight ahead, for those
constexpr int kPlaceTries = 40;       // slider draws before a spot that overlaps a piece is taken anyway

double ThreadSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// --- The bare library's world ------------------------------------------------------

// A WorldState built with Box2D alone, in PhysicsWorld::Rebuild's order: the
// static body, every body, every fixture, then each body's mass set as
// ApplyMass sets it (Box2D's spread by area, scaled to the body's mass).
std::unique_ptr<b2World> BuildBare(const engine::WorldState& st) {
    auto world = std::make_unique<b2World>(b2Vec2(st.gravity.x, st.gravity.y));
    world->SetAllowSleeping(false);
    b2BodyDef groundDef;
    groundDef.type = b2_staticBody;
    b2Body* ground = world->CreateBody(&groundDef);
    std::vector<b2Body*> bodies;
    bodies.reserve(st.bodies.size());
    for (const engine::WorldState::Body& b : st.bodies) {
        b2BodyDef def;
        def.type = b2_dynamicBody;
        def.position.Set(b.position.x, b.position.y);
        def.angle = b.angle;
        def.linearVelocity.Set(b.velocity.x, b.velocity.y);
        def.angularVelocity = b.spin;
        def.linearDamping = b.drag;
        def.angularDamping = b.angularDrag;
        def.gravityScale = b.gravityScale;
        def.fixedRotation = b.freezeRotation;
        def.bullet = b.bullet;
        def.allowSleep = false;
        def.enabled = b.enabled;
        bodies.push_back(world->CreateBody(&def));
    }
    for (const engine::WorldState::Collider& c : st.colliders) {
        if (!c.hasFixture) continue;
        b2CircleShape circle;
        b2PolygonShape polygon;
        b2FixtureDef def;
        if (c.shape.circle) {
            circle.m_p.Set(c.shape.center.x, c.shape.center.y);
            circle.m_radius = c.shape.radius;
            def.shape = &circle;
        } else {
            b2Vec2 points[4];
            for (int i = 0; i < 4; ++i) points[i].Set(c.shape.corners[i].x, c.shape.corners[i].y);
            polygon.Set(points, 4);
            def.shape = &polygon;
        }
        def.density = 1.0f;
        def.friction = c.material.friction;
        def.restitution = c.material.bounciness;
        def.restitutionThreshold = c.material.restitutionThreshold;
        def.isSensor = c.trigger;
        (c.body >= 0 ? bodies[static_cast<size_t>(c.body)] : ground)->CreateFixture(&def);
    }
    for (size_t i = 0; i < bodies.size(); ++i) {
        b2Body* body = bodies[i];
        body->ResetMassData();
        b2MassData md;
        body->GetMassData(&md);
        md.I = md.mass > 0 ? md.I * (st.bodies[i].mass / md.mass) : 0.0f;
        md.mass = st.bodies[i].mass;
        body->SetMassData(&md);
    }
    return world;
}

// The captured world with the striker where Play puts it for the intent,
// solid and launched at the intent's speed.
engine::WorldState Launched(const engine::WorldState& st, const carrom::Table& table, int side,
                            const carrom::ShotIntent& intent) {
    engine::WorldState out = st;
    for (size_t i = 0; i < out.bodies.size(); ++i) {
        if (out.bodies[i].tag != tags::kStriker) continue;
        out.bodies[i].position = table.StrikerSpot(side, intent.slider);
        out.bodies[i].velocity = intent.direction * table.LaunchSpeed(intent.strength);
        for (engine::WorldState::Collider& c : out.colliders)
            if (c.body == static_cast<int>(i) && c.onBodyObject) c.trigger = false;
    }
    return out;
}

// --- The scene ------------------------------------------------------------------------

// A two-player match in the Playing scene, stopped where a side is to shoot.
struct Match {
    engine::Engine eng;
    BoardScript* bs = nullptr;
    int side = 0;
    engine::WorldState world;                 // the live world, captured at this turn
    std::vector<carrom::ShotIntent> intents;  // the shots timed on this table
    std::vector<double> ours, bare;           // per intent: the fastest timing of each side
    std::vector<int> steps;                   // per intent: Play's steps to rest
    int unsettled = 0;                        // intents the step limit ended

    explicit Match(int shotsFirst) {
        engine::Engine::Scope scope(eng);
        scenes::RegisterAll();
        eng.GetRandom().Seed(kMatchSeed);
        auto events = std::make_unique<engine::EventSystem>(eng);
        events->SetScreenSize(540, 960);
        eng.SetInput(std::move(events));
        engine::Preferences::Instance().SetInt(scenes::TurnCue::kHintKey, 1);  // a returning player
        scenes::BuildGlobalState(eng);
        GS::Inst()->isSound = false;
        PrepareMatch(*GS::Inst(), GameMode::Carrom, false);
        eng.LoadSceneNow("Playing");
        eng.RunFrames(1, kFrame);
        bs = BoardScript::Inst();
        engine::Random shots(kShotSeed);
        for (int i = 0; i < shotsFirst && ReadyToShoot() && !bs->IsMatchOver(); ++i) {
            bs->Shoot(RandomIntent(shots), true);
            RunUntil([this] { return bs->table().LastShot().settled; }, 90);
        }
        if (!ReadyToShoot() || bs->IsMatchOver())
            std::fprintf(stderr, "table_copy: no turn to shoot after %d shots\n", shotsFirst);
        side = bs->First_Turn;
        world = engine::PhysicsWorld::Of(bs->table().GetEngine()).Capture();
        const bool strikerSolidOnLaunch =
            std::any_of(world.colliders.begin(), world.colliders.end(), [this](auto& c) {
                return c.onBodyObject && c.hasFixture && c.body >= 0 &&
                       world.bodies[static_cast<size_t>(c.body)].tag == tags::kStriker;
            });
        if (!strikerSolidOnLaunch) std::fprintf(stderr, "table_copy: the captured striker has no collider\n");
        engine::Random rng(kIntentSeed);
        for (int i = 0; i < kIntents; ++i) intents.push_back(RandomIntent(rng));
        ours.assign(intents.size(), INFINITY);
        bare.assign(intents.size(), INFINITY);
        steps.assign(intents.size(), 0);
    }

    bool RunUntil(const std::function<bool()>& done, double limit) {
        const double end = eng.GetTime().time + limit;
        while (!done()) {
            if (eng.GetTime().time > end) return false;
            eng.Frame(kFrame);
        }
        return true;
    }
    // The next turn set up, with nothing moving and no piece on its way back.
    bool ReadyToShoot() {
        auto ready = [this] {
            const bool returning = std::any_of(bs->AllTokans.begin(), bs->AllTokans.end(),
                                               [](Tokan* t) { return t->IsInvoking("ResetTokan"); });
            return bs->IsMatchOver() || (bs->_isPlayerTurn && bs->_isTurnStarted && !bs->_isDrag &&
                                         !bs->AnythingMoving() && !bs->RunningSequences() && !returning);
        };
        return RunUntil(ready, 30);
    }
    // No piece under the striker at this spot.
    bool Clear(int s, float slider) const {
        const engine::Vector2 at = bs->table().StrikerSpot(s, slider);
        const float reach = bs->striker->Collider()->WorldRadius();
        for (Tokan* p : bs->AllTokans)
            if (p->rg && p->GetObject().ActiveInHierarchy() &&
                (p->GetObject().Position().XY() - at).Length() < reach + p->Collider()->WorldRadius())
                return false;
        return true;
    }
    // A shot such as a player makes: a uniform slider spot clear of the
    // pieces, mostly aimed at a piece on the table, at a strength that fires.
    carrom::ShotIntent RandomIntent(engine::Random& rng) const {
        const carrom::Table& t = bs->table();
        const int s = bs->First_Turn;
        carrom::ShotIntent intent;
        for (int tries = 0; tries < kPlaceTries; ++tries) {
            intent.slider = rng.Range(0.0f, 1.0f);
            if (Clear(s, intent.slider)) break;
        }
        const engine::Vector2 from = t.StrikerSpot(s, intent.slider);
        std::vector<engine::Vector2> targets;
        for (const carrom::PieceState& p : t.Pieces())
            if (p.onTable) targets.push_back(p.position);
        if (!targets.empty() && rng.Range(0.0f, 100.0f) < kAimedPercent) {
            const auto pick = static_cast<size_t>(rng.Range(0, static_cast<int>(targets.size())));
            intent.direction = (targets[pick] - from).Normalized();
        } else {
            const float forward = s == 0 ? 90.0f : -90.0f;
            const float a = (forward + rng.Range(-kSpreadDegrees, kSpreadDegrees)) * engine::kDeg2Rad;
            intent.direction = {std::cos(a), std::sin(a)};
        }
        intent.strength = rng.Range(carrom::ShotIntent::kCancelStrength, 1.0f);
        return intent;
    }
};

std::unique_ptr<Match> g_break, g_midGame;

Match& Pick(bool midGame) {
    return midGame ? *g_midGame : *g_break;
}

// --- The benchmarks --------------------------------------------------------------------

void Copy(benchmark::State& state, bool midGame) {
    Match& m = Pick(midGame);
    engine::Engine::Scope scope(m.eng);
    for (auto _ : state) {
        std::unique_ptr<carrom::Table> copy = m.bs->table().Copy();
        benchmark::DoNotOptimize(copy.get());
    }
}

void Capture(benchmark::State& state, bool midGame) {
    Match& m = Pick(midGame);
    engine::Engine::Scope scope(m.eng);
    engine::PhysicsWorld& world = engine::PhysicsWorld::Of(m.bs->table().GetEngine());
    for (auto _ : state) {
        engine::WorldState st = world.Capture();
        benchmark::DoNotOptimize(st.bodies.data());
    }
}

void BareBuild(benchmark::State& state, bool midGame) {
    Match& m = Pick(midGame);
    for (auto _ : state) {
        std::unique_ptr<b2World> world = BuildBare(m.world);
        benchmark::DoNotOptimize(world.get());
    }
}

// One intent a timed iteration, the set gone through kRounds times.
void CopiedShot(benchmark::State& state, bool midGame) {
    Match& m = Pick(midGame);
    engine::Engine::Scope scope(m.eng);
    size_t i = 0;
    for (auto _ : state) {
        const size_t k = i++ % m.intents.size();
        std::unique_ptr<carrom::Table> copy = m.bs->table().Copy();
        const double start = ThreadSeconds();
        const carrom::ShotOutcome outcome = copy->Play(m.side, m.intents[k]);
        const double took = ThreadSeconds() - start;
        state.SetIterationTime(took);
        m.ours[k] = std::min(m.ours[k], took);
        m.steps[k] = outcome.steps;
        if (i <= m.intents.size() && !outcome.settled) ++m.unsettled;
        copy.reset();
    }
}

void BareShot(benchmark::State& state, bool midGame) {
    Match& m = Pick(midGame);
    if (std::all_of(m.steps.begin(), m.steps.end(), [](int n) { return n == 0; })) {
        state.SkipWithError("no step counts: CopiedShot of the same table runs first");
        return;
    }
    const float dt = m.eng.GetTime().fixedDeltaTime;
    size_t i = 0;
    for (auto _ : state) {
        const size_t k = i++ % m.intents.size();
        std::unique_ptr<b2World> world = BuildBare(Launched(m.world, m.bs->table(), m.side, m.intents[k]));
        const double start = ThreadSeconds();
        for (int s = 0; s < m.steps[k]; ++s)
            world->Step(dt, engine::PhysicsWorld::kVelocityIterations,
                        engine::PhysicsWorld::kPositionIterations);
        const double took = ThreadSeconds() - start;
        state.SetIterationTime(took);
        m.bare[k] = std::min(m.bare[k], took);
        benchmark::DoNotOptimize(world->GetBodyList());
        world.reset();
    }
}

constexpr int kShotIterations = kIntents * kRounds;

// Short and noisy on a shared machine: five runs each, their median kept.
constexpr int kRepetitions = 5;
#define TIMED_COPY(fn, table, midGame)    \
    BENCHMARK_CAPTURE(fn, table, midGame) \
        ->Unit(benchmark::kMicrosecond)   \
        ->Repetitions(kRepetitions)       \
        ->ReportAggregatesOnly(true)
TIMED_COPY(Copy, break, false);
TIMED_COPY(Capture, break, false);
TIMED_COPY(BareBuild, break, false);
TIMED_COPY(Copy, midgame, true);
TIMED_COPY(Capture, midgame, true);
TIMED_COPY(BareBuild, midgame, true);
// The bare shots need Play's step counts: they run after the copied shots.
BENCHMARK_CAPTURE(CopiedShot, break, false)
    ->Unit(benchmark::kMicrosecond)
    ->UseManualTime()
    ->Iterations(kShotIterations);
BENCHMARK_CAPTURE(BareShot, break, false)
    ->Unit(benchmark::kMicrosecond)
    ->UseManualTime()
    ->Iterations(kShotIterations);
BENCHMARK_CAPTURE(CopiedShot, midgame, true)
    ->Unit(benchmark::kMicrosecond)
    ->UseManualTime()
    ->Iterations(kShotIterations);
BENCHMARK_CAPTURE(BareShot, midgame, true)
    ->Unit(benchmark::kMicrosecond)
    ->UseManualTime()
    ->Iterations(kShotIterations);

// --- The summary -------------------------------------------------------------------------

struct Spread {
    double median, p95, worst;
};

// Nearest-rank percentiles.
Spread SpreadOf(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    auto rank = [&v](double p) {
        const auto r = static_cast<size_t>(std::ceil(p * static_cast<double>(v.size())));
        return v[std::clamp<size_t>(r, 1, v.size()) - 1];
    };
    return {rank(0.5), rank(0.95), v.back()};
}

void Summarise(const char* name, const Match& m, const RatioReporter& r, const char* key) {
    const std::string suffix = std::string("/") + key;
    // The median of the repetitions, "Copy/break/repeats:5_median" and the like.
    auto cpu = [&r, &suffix](const char* bench) {
        const std::string start = bench + suffix + "/", end = "_median";
        for (const auto& [name, t] : r.cpu)
            if (name.starts_with(start) && name.ends_with(end)) return t;
        return static_cast<double>(NAN);
    };
    std::printf("%s table (side %d to shoot, %zu bodies, %zu colliders):\n", name, m.side,
                m.world.bodies.size(), m.world.colliders.size());
    if (std::isfinite(cpu("Copy")) && std::isfinite(cpu("BareBuild")))
        std::printf("  copy %.1f us (capture %.1f us of it) / bare b2World build %.1f us = %.2f\n",
                    cpu("Copy"), cpu("Capture"), cpu("BareBuild"), cpu("Copy") / cpu("BareBuild"));
    auto untimed = [](const std::vector<double>& v) {
        return std::any_of(v.begin(), v.end(), [](double t) { return !std::isfinite(t); });
    };
    if (untimed(m.ours) || untimed(m.bare)) return;  // the shots were filtered out
    std::vector<double> ours, bare, ratios, steps;
    for (size_t k = 0; k < m.intents.size(); ++k) {
        ours.push_back(m.ours[k] * 1e6);
        bare.push_back(m.bare[k] * 1e6);
        ratios.push_back(m.ours[k] / m.bare[k]);
        steps.push_back(m.steps[k]);
    }
    const Spread o = SpreadOf(ours), b = SpreadOf(bare), q = SpreadOf(ratios), s = SpreadOf(steps);
    std::printf("  %zu copied shots to rest, steps median %.0f p95 %.0f worst %.0f (%d hit the limit)\n",
                m.intents.size(), s.median, s.p95, s.worst, m.unsettled);
    std::printf("    ours  Play            median %8.1f us  p95 %8.1f us  worst %8.1f us\n", o.median, o.p95,
                o.worst);
    std::printf("    bare  b2World::Step   median %8.1f us  p95 %8.1f us  worst %8.1f us\n", b.median, b.p95,
                b.worst);
    std::printf("    ours / bare, shot by shot: median %.2f  p95 %.2f  worst %.2f;  median / median = %.2f\n",
                q.median, q.p95, q.worst, o.median / b.median);
}

}  // namespace

int main(int argc, char** argv) {
    engine::WebClient::SetLoopbackOnly(true);  // the scene's web requests stay on this machine
    spdlog::set_level(spdlog::level::warn);    // the services' chatter would split the table
    benchmark::Initialize(&argc, argv);
    g_break = std::make_unique<Match>(0);
    g_midGame = std::make_unique<Match>(kMidGameShots);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nCPU time of this thread; each shot's fastest of %d, over %d seeded intents.\n", kRounds,
                kIntents);
    Summarise("break", *g_break, reporter, "break");
    Summarise("mid-game", *g_midGame, reporter, "midgame");
    g_midGame.reset();
    g_break.reset();
    benchmark::Shutdown();
    return 0;
}
