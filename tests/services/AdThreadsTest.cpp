// The reward paths with the network's events racing the main loop: nobody
// waits for the network's thread here, so its events land before, during or
// after any frame's Update. Every video watched to its end must still reach
// the screen's handler exactly once, on the main thread. `make tsan` runs this
// under ThreadSanitizer.
#include <gtest/gtest.h>

#include <thread>

#include "engine/Engine.h"
#include "sdk/ads/HouseAdNetwork.h"
#include "services/AdNetworkAManager.h"
#include "services/AdNetworkBManager.h"
#include "services/AdsManager.h"

namespace {

TEST(AdThreadsTest, EveryWatchedVideoRewardsOnceWhileTheLoopRuns) {
    engine::Engine eng;
    engine::ads::HouseAdSettings s;
    s.loadLatency = 0.02;
    s.initLatency = 0.01;
    s.videoLength = 0.05;
    s.autoClose = true;  // nobody there: each video plays to its end and closes itself
    s.autoWatchRewarded = true;
    auto& net = engine::ads::HouseAdNetwork::Install(eng, s);
    net.SetReachability([] { return true; });

    engine::Object* o = eng.CreateObject("Ads");
    auto* ads = o->AddComponent<AdsManager>();
    auto* a = o->AddComponent<AdNetworkAManager>();
    a->AN_interstialid = a->AN_interstialidOnly = "a-main";
    a->AN_rewadid = "a-video";
    a->AN_bannerid = "a-banner";
    auto* b = o->AddComponent<AdNetworkBManager>();
    b->_androidGameId = "game";
    ads->_networkA_manager.Reset(a);
    ads->_networkB_manager.Reset(b);
    const std::thread::id mainThread = std::this_thread::get_id();

    int rewards = 0, wrongThread = 0;
    ads->onRewardCompletCallback = [&] {
        ++rewards;
        if (std::this_thread::get_id() != mainThread) ++wrongThread;
    };

    // Alternate the network asked first, so both adapters' paths run.
    constexpr int kVideos = 12;
    int shown = 0;
    for (long frame = 0; frame < 200000 && (shown < kVideos || rewards < shown); ++frame) {
        if (shown < kVideos && !net.Shown().showing && rewards == shown) {
            const bool aFirst = shown % 2 == 0;
            ads->_rewardPriority = aFirst ? AdsPriority::NetworkA : AdsPriority::NetworkB;
            if (aFirst ? a->isNetworkA_RewardAdLoaded() : b->isNetworkB_RewardAdLoaded()) {
                ads->showRewardAd();
                ++shown;
            }
        }
        eng.RunFrames(1, 1.0 / 60);
        std::this_thread::yield();
    }
    net.WaitIdle();
    eng.RunFrames(2, 1.0 / 60);
    EXPECT_EQ(shown, kVideos);
    EXPECT_EQ(rewards, kVideos);
    EXPECT_EQ(wrongThread, 0);
}

}  // namespace
