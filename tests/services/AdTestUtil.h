#pragma once
// A fresh engine with the local advert network installed, stepped frame by
// frame. The network delivers its events on its own thread; Step waits after
// each frame until every event that frame made due has run, so a test sees
// the same order every time: events of frame n, then frame n+1 drains what
// they posted to the main thread and runs the adapters' Update.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/Engine.h"
#include "sdk/ads/HouseAdNetwork.h"

namespace testutil {

inline engine::ads::HouseAdSettings QuickAds() {
    engine::ads::HouseAdSettings s;
    s.loadLatency = 0.1;
    s.initLatency = 0.05;
    s.videoLength = 0.5;
    s.closeDelay = 0.2;
    return s;
}

class AdTest : public ::testing::Test {
protected:
    explicit AdTest(engine::ads::HouseAdSettings settings = QuickAds())
        : net(engine::ads::HouseAdNetwork::Install(eng, settings)) {
        net.SetReachability([this] { return online; });
    }

    static constexpr double kFrame = 1.0 / 60.0;
    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            eng.RunFrames(1, kFrame);
            net.WaitIdle();
        }
    }
    void StepSeconds(double seconds) { Step(static_cast<int>(seconds / kFrame) + 1); }

    // How many load requests the network received for `unitId`.
    int LoadsOf(const std::string& unitId) const {
        auto r = net.Requests();
        return static_cast<int>(std::count_if(
            r.begin(), r.end(), [&](const engine::ads::RecordedRequest& q) { return q.unitId == unitId; }));
    }

    engine::Engine eng;
    engine::ads::HouseAdNetwork& net;
    bool online = true;
};

}  // namespace testutil
