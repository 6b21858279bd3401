// A whole headless match, both sides played by the autoplay player through the
// real input path, as the harness plays it: how many simulated seconds one
// wall-clock second buys.
#include <benchmark/benchmark.h>

#include "app/harness/Simulation.h"

namespace {

void Match(benchmark::State& state, GameMode mode) {
    app::SimulationOptions options;
    options.mode = mode;
    options.seed = 3;
    double simulated = 0;
    for (auto _ : state) {
        app::MatchResult r = app::PlayMatch(options, 1);
        simulated += r.simSeconds;
        benchmark::DoNotOptimize(r.winner);
    }
    state.counters["sim_s_per_wall_s"] = benchmark::Counter(simulated, benchmark::Counter::kIsRate);
}

}  // namespace

BENCHMARK_CAPTURE(Match, Disc, GameMode::Disc)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Match, Carrom, GameMode::Carrom)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Match, FreeStyle, GameMode::FreeStyle)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
