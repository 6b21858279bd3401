// A whole headless match as the harness plays it, the bottom side by the
// autoplay player through the real input path and the top side by it too
// (local) or by the computer: how many simulated seconds one wall-clock second
// buys, in each rule set against each opponent. As `--simulate` does, web
// requests stay on this machine: the connectivity probe's cycles run on
// simulated time, and requests to the real endpoint would pile up by the
// thousand on the web client's thread.
#include <benchmark/benchmark.h>

#include "app/harness/Simulation.h"
#include "backends/os/WebClient.h"

namespace {

void Match(benchmark::State& state, GameMode mode, bool vsComputer) {
    app::SimulationOptions options;
    options.mode = mode;
    options.vsComputer = vsComputer;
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

BENCHMARK_CAPTURE(Match, Disc_local, GameMode::Disc, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Match, Carrom_local, GameMode::Carrom, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Match, FreeStyle_local, GameMode::FreeStyle, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Match, Disc_computer, GameMode::Disc, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Match, Carrom_computer, GameMode::Carrom, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Match, FreeStyle_computer, GameMode::FreeStyle, true)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    engine::WebClient::SetLoopbackOnly(true);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
