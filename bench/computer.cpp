// One whole computer search (target list and line search, no waiting) on the
// opening table and on a mid-game table, next to bare Box2D ray casts over the
// same world: as many nearest-hit casts as the search makes now, and as many
// every-hit casts (collected and sorted) as the step-by-step search it
// replaced made (two per place tried).
#include "computer/Computer.h"

#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "app_state/GS.h"
#include "app_state/MatchSetup.h"
#include "backends/physics/Physics2D.h"
#include "carrom/BoardScript.h"
#include "carrom/Striker.h"
#include "carrom/Tokan.h"
#include "engine/Engine.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Input.h"
#include "scenes/GlobalState.h"
#include "scenes/Scenes.h"

namespace {

// A match against the computer, stopped at the start of a top turn.
struct Table {
    engine::Engine eng;
    BoardScript* bs = nullptr;
    Computer* robo = nullptr;

    explicit Table(bool midGame) {
        scenes::RegisterAll();
        eng.GetRandom().Seed(7);
        eng.SetInput(std::make_unique<engine::EventSystem>(eng));
        scenes::BuildGlobalState(eng);
        GS::Inst()->isSound = false;
        PrepareMatch(*GS::Inst(), GameMode::Carrom, true);
        eng.LoadSceneNow("Playing");
        eng.RunSeconds(0.6);
        bs = BoardScript::Inst();
        robo = Computer::Inst();
        if (midGame) {
            // Scatter the pieces as after a few shots: a deterministic spread over the surface.
            engine::Random r(11);
            for (Tokan* t : bs->AllTokans) {
                engine::Vector2 at{r.Range(-2.1f, 2.1f), r.Range(-1.4f, 1.4f)};
                t->GetObject().SetPosition({at.x, at.y, 0});
            }
            eng.RunFrames(2);
        }
        bs->StopSequence("NextTurn");
        bs->_isChangeTurn = true;
        carrom::MatchState turn = bs->State();
        turn.First_Turn = 1;
        bs->match().Restore(turn, nullptr);
        bs->StartSequence(bs->NextTurn(), "NextTurn");
        eng.RunSeconds(0.6);
        bs->CancelInvoke("TakeRoboTurn");
    }

    struct Count {
        int casts = 0;        // what the search casts
        int placesTried = 0;  // the step-by-step search cast two rays at each
    };
    // One search from the middle of the baseline.
    Count Search() {
        Computer::SearchState s;
        s.AllPoketNearest = robo->BuildTargetList(robo->Candidates());
        s.oldValue = 0.5f;
        bs->topSlider->SetValue(0.5f);
        bs->UpdateSliderManual(false, true);
        if (s.AllPoketNearest.empty()) return {};
        robo->LineSearch(s);
        return {robo->lastSearchCasts, static_cast<int>(s.evaluated.size())};
    }
};

// Every fixture on the ray, nearest first: what RaycastAll answers, done bare.
struct AllHits : b2RayCastCallback {
    std::vector<std::pair<float, b2Fixture*>> hits;
    float ReportFixture(b2Fixture* f, const b2Vec2&, const b2Vec2&, float fraction) override {
        hits.emplace_back(fraction, f);
        return 1.0f;
    }
};

// The nearest fixture on the ray: the ray clipped at each hit.
struct Nearest : b2RayCastCallback {
    b2Fixture* best = nullptr;
    float ReportFixture(b2Fixture* f, const b2Vec2&, const b2Vec2&, float fraction) override {
        best = f;
        return fraction;
    }
};

b2World* WorldOf(BoardScript* bs) {
    return static_cast<b2Body*>(bs->striker->rb->NativeBody())->GetWorld();
}

void Search(benchmark::State& state, bool midGame) {
    Table table(midGame);
    Table::Count count;
    for (auto _ : state) count = table.Search();
    state.counters["casts"] = count.casts;
    state.counters["places"] = count.placesTried;
    state.SetLabel(midGame ? "mid-game table" : "opening table");
}

// How far a ray from `from` can meet anything: the farthest corner of the box
// around every fixture, and one unit more. The search ends its rays there too,
// so both sides walk the tree with segments of the same length.
float Reach(b2World* world, b2Vec2 from) {
    b2AABB all{};
    bool any = false;
    for (b2Body* b = world->GetBodyList(); b; b = b->GetNext())
        for (b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext()) {
            if (any)
                all.Combine(f->GetAABB(0));
            else
                all = f->GetAABB(0);
            any = true;
        }
    if (!any) return 0;
    float reach2 = 0;
    for (b2Vec2 corner : {all.lowerBound, all.upperBound, b2Vec2(all.lowerBound.x, all.upperBound.y),
                          b2Vec2(all.upperBound.x, all.lowerBound.y)})
        reach2 = std::max(reach2, (corner - from).LengthSquared());
    return std::sqrt(reach2) + 1.0f;
}

// Bare casts from the striker's baseline to every piece, `rays` of them.
std::vector<std::pair<b2Vec2, b2Vec2>> Segments(Table& table, int rays) {
    std::vector<std::pair<b2Vec2, b2Vec2>> segments;
    engine::Vector2 base = table.bs->striker->GetObject().Position().XY();
    b2World* world = WorldOf(table.bs);
    for (int i = 0; static_cast<int>(segments.size()) < rays; ++i) {
        Tokan* t = table.bs->AllTokans[static_cast<size_t>(i) % table.bs->AllTokans.size()];
        engine::Vector2 from{base.x + 0.05f * static_cast<float>(i % 30) - 0.75f, base.y};
        engine::Vector2 dir = (t->GetObject().Position().XY() - from).Normalized();
        const float length = Reach(world, {from.x, from.y});
        segments.push_back({{from.x, from.y}, {from.x + dir.x * length, from.y + dir.y * length}});
    }
    return segments;
}

// As many nearest-hit casts as the search makes.
void BareNearest(benchmark::State& state, bool midGame) {
    Table table(midGame);
    const int rays = table.Search().casts;
    b2World* world = WorldOf(table.bs);
    auto segments = Segments(table, rays);
    for (auto _ : state) {
        for (auto& seg : segments) {
            Nearest cb;
            world->RayCast(&cb, seg.first, seg.second);
            benchmark::DoNotOptimize(cb.best);
        }
    }
    state.counters["casts"] = rays;
    state.SetLabel(midGame ? "mid-game table" : "opening table");
}

// As many every-hit casts, sorted, as the step-by-step search made.
void BareAllHits(benchmark::State& state, bool midGame) {
    Table table(midGame);
    const int rays = table.Search().placesTried * 2;
    b2World* world = WorldOf(table.bs);
    auto segments = Segments(table, rays);
    for (auto _ : state) {
        for (auto& seg : segments) {
            AllHits cb;
            world->RayCast(&cb, seg.first, seg.second);
            std::sort(cb.hits.begin(), cb.hits.end(), [](auto& a, auto& b) { return a.first < b.first; });
            benchmark::DoNotOptimize(cb.hits.data());
        }
    }
    state.counters["casts"] = rays;
    state.SetLabel(midGame ? "mid-game table" : "opening table");
}

}  // namespace

BENCHMARK_CAPTURE(Search, opening, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BareNearest, opening, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BareAllHits, opening, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Search, midgame, true)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BareNearest, midgame, true)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BareAllHits, midgame, true)->Unit(benchmark::kMicrosecond);

// Prints the ratios after the table of results.
int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    struct Collect : benchmark::ConsoleReporter {
        std::vector<double> times;
        // One time per benchmark: its run, or with repetitions the median of them.
        void ReportRuns(const std::vector<Run>& runs) override {
            for (auto& r : runs) {
                const bool repeated = r.repetitions > 1;
                if (repeated ? r.run_type != Run::RT_Aggregate || r.aggregate_name != "median"
                             : r.run_type != Run::RT_Iteration)
                    continue;
                times.push_back(r.GetAdjustedCPUTime());  // CPU: the machine is shared
            }
            ConsoleReporter::ReportRuns(runs);
        }
    } reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (reporter.times.size() == 6) {
        for (int i = 0; i < 2; ++i) {
            const double* t = &reporter.times[static_cast<size_t>(i) * 3];
            std::printf(
                "%s table: one search %.3f ms; / bare nearest-hit casts (as many) = %.2f; "
                "/ bare every-hit casts (as many as the old search) = %.2f\n",
                i == 0 ? "opening" : "mid-game", t[0] / 1000.0, t[0] / t[1], t[0] / t[2]);
        }
    }
    return 0;
}
