// What a house advert costs a rendered frame of the match: the match waiting
// for the player's shot alone, then with the top banner, an interstitial and a
// rewarded video (its countdown text changes every second) drawn over it.
// Printed as ratios against the match alone, measured in one run.
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <spdlog/spdlog.h>

#include <cstdio>
#include <map>
#include <string>

#include "RatioReporter.h"
#include "app/App.h"
#include "backends/render/SdlRenderer.h"
#include "engine/Engine.h"
#include "engine/ui/EventSystem.h"
#include "sdk/ads/HouseAdNetwork.h"
#include "services/AdsManager.h"

namespace {

using engine::ads::HouseAdNetwork;

enum class Shown { Nothing, Banner, Interstitial, Rewarded };

struct Match {
    engine::Engine eng;
    engine::SdlRenderer* renderer = nullptr;
    HouseAdNetwork* net = nullptr;

    explicit Match(Shown shown) {
        renderer = engine::InstallOffscreenRenderer(eng, 540, 960);
        engine::ads::HouseAdSettings s;
        s.loadLatency = 0.05;
        s.closeDelay = 1e6;  // stays up for the whole run
        s.videoLength = 1e6;
        net = &HouseAdNetwork::Install(eng, s);
        net->SetReachability([] { return true; });
        app::AppOptions o;
        o.scene = "Playing";
        o.opponent = "local";  // nobody shoots: the table waits for the player
        o.headless = true;
        app::PrepareEngine(eng, o).SetScreenSize(540, 960);
        Run(1.0);
        if (shown == Shown::Nothing) AdsManager::Inst()->NETWORKA_BannerVisibility(false, true);
        if (shown == Shown::Interstitial) AdsManager::Inst()->showInterstitialAd();
        if (shown == Shown::Rewarded) AdsManager::Inst()->showRewardAd();
        Run(0.5);  // the advert's pictures are rasterised once
    }
    void Run(double seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
            eng.Frame(1.0 / 60);
            net->WaitIdle();
        }
    }
};

void BM_MatchFrame(benchmark::State& state, Shown shown) {
    Match m(shown);
    if (!m.renderer) {
        state.SkipWithError("no off-screen renderer");
        return;
    }
    SDL_Renderer* r = m.renderer->Device().Renderer();
    for (auto _ : state) {
        m.eng.Frame(1.0 / 60);
        SDL_RenderFlush(r);  // SDL queues draws; flushing makes it rasterise them
    }
    const auto seen = m.net->Shown();
    state.counters["fullScreen"] = seen.showing;
    state.counters["banners"] = seen.visibleBanners;
}
BENCHMARK_CAPTURE(BM_MatchFrame, alone, Shown::Nothing)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_MatchFrame, banner, Shown::Banner)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_MatchFrame, interstitial, Shown::Interstitial)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_MatchFrame, rewarded, Shown::Rewarded)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    spdlog::set_level(spdlog::level::warn);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const std::string alone = "BM_MatchFrame/alone";
    if (reporter.times.count(alone) && reporter.times[alone] > 0 && reporter.cpu[alone] > 0)
        for (const char* with : {"banner", "interstitial", "rewarded"}) {
            const std::string name = std::string("BM_MatchFrame/") + with;
            if (!reporter.times.count(name)) continue;
            std::printf("rendered match frame with the %s / the match alone: %.2f wall, %.2f CPU\n", with,
                        reporter.times[name] / reporter.times[alone],
                        reporter.cpu[name] / reporter.cpu[alone]);
        }
    benchmark::Shutdown();
    return 0;
}
