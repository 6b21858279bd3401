// What the table's effects (the striker's trail, the pocket sparks with their
// points, the flash on hard hits) cost a rendered frame during a break: the
// same full-power break of the same seeded match drawn for two seconds, once
// with the effects and once with them switched off. Printed as a ratio
// measured in one run.
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <spdlog/spdlog.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include "RatioReporter.h"
#include "app/App.h"
#include "backends/os/Preferences.h"
#include "backends/render/SdlRenderer.h"
#include "carrom/BoardScript.h"
#include "carrom/Striker.h"
#include "engine/Engine.h"
#include "engine/ui/EventSystem.h"
#include "scenes/carrom/TableViews.h"

namespace {

constexpr double kFrame = 1.0 / 60;
constexpr int kBreakFrames = 120;

struct Table {
    engine::Engine eng;
    engine::SdlRenderer* renderer = nullptr;
    BoardScript* board = nullptr;

    explicit Table(bool effects) {
        renderer = engine::InstallOffscreenRenderer(eng, 540, 960);
        engine::Preferences::Instance().SetInt(scenes::TurnCue::kHintKey, 1);  // a returning player
        app::AppOptions o;
        o.scene = "Playing";
        o.mode = "Carrom";
        o.opponent = "local";
        o.headless = true;
        o.offline = true;  // no banner: the table alone
        o.seed = 7;
        app::PrepareEngine(eng, o).SetScreenSize(540, 960);
        eng.RunSeconds(2.5, kFrame);  // the turn banner has come and gone
        board = BoardScript::Inst();
        if (!effects) {
            for (const char* name : {"StrikerTrail", "TableFx"})
                if (engine::Object* o = eng.Find(name)) o->SetActive(false);
            if (board && board->striker)
                if (auto* flash = board->striker->GetObject().GetComponent<scenes::HitFlash>())
                    flash->SetEnabled(false);
        }
    }
};

void BM_BreakFrames(benchmark::State& state, bool effects) {
    int frames = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto table = std::make_unique<Table>(effects);
        if (!table->renderer || !table->board || !table->board->striker) {
            state.SkipWithError("no off-screen renderer or no match");
            return;
        }
        BoardScript& bs = *table->board;
        carrom::ShotIntent full;
        full.slider = bs.bottomSlider ? bs.bottomSlider->Value() : 0.5f;
        full.direction = {0, 1};
        full.strength = 1;
        bs.Shoot(full, true);
        SDL_Renderer* r = table->renderer->Device().Renderer();
        state.ResumeTiming();
        for (int i = 0; i < kBreakFrames; ++i) {
            table->eng.Frame(kFrame);
            SDL_RenderFlush(r);  // SDL queues draws; flushing makes it rasterise them
        }
        frames += kBreakFrames;
        state.PauseTiming();
        table.reset();
        state.ResumeTiming();
    }
    state.counters["frames"] = frames;
}
BENCHMARK_CAPTURE(BM_BreakFrames, without_effects, false)->Unit(benchmark::kMillisecond)->Iterations(8);
BENCHMARK_CAPTURE(BM_BreakFrames, with_effects, true)->Unit(benchmark::kMillisecond)->Iterations(8);

}  // namespace

int main(int argc, char** argv) {
    spdlog::set_level(spdlog::level::warn);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const std::string without = "BM_BreakFrames/without_effects/iterations:8";
    const std::string with = "BM_BreakFrames/with_effects/iterations:8";
    if (reporter.times.count(without) && reporter.times.count(with) && reporter.times[without] > 0 &&
        reporter.cpu[without] > 0)
        std::printf(
            "a break's rendered frames with the table's effects / without them: %.2f wall, %.2f CPU\n",
            reporter.times[with] / reporter.times[without], reporter.cpu[with] / reporter.cpu[without]);
    benchmark::Shutdown();
    return 0;
}
