// Network A's adapter over the local advert network: the reward reaches the
// caller once, from the per-frame step after the close; each unit reloads on
// its own events; requests carry the test keyword and extra only when testing.
#include <gtest/gtest.h>

#include "backends/os/ServicesTestUtil.h"
#include "sdk/ads/NetworkA.h"
#include "services/AdNetworkAManager.h"
#include "services/AdTestUtil.h"

namespace {

using engine::ads::AdFormat;

class AdNetworkAManagerTest : public testutil::AdTest {
protected:
    // Only adds the component and fills its fields. The unit ids are chosen in the first step, so
    // a test may still change a field between Make and that step.
    AdNetworkAManager* Make(bool testing = false) {
        auto* a = eng.CreateObject("NetworkA")->AddComponent<AdNetworkAManager>();
        a->platform = engine::PlatformKind::Android;
        a->isTesting = testing;
        // The ids start with "a-" or "ios-", so a request shows which platform's field it was
        // taken from.
        a->AN_bannerid = "a-banner";
        a->AN_interstialid = "a-main";
        a->AN_interstialidOnly = "a-second";
        a->AN_rewadid = "a-video";
        // The second interstitial unit gets no id of its own here: on iOS it is served from the
        // main one.
        a->IOS_bannerid = "ios-banner";
        a->IOS_interstialid = "ios-main";
        a->IOS_rewadid = "ios-video";
        return a;
    }
    // A callback that counts its calls.
    std::shared_ptr<OnRewardedVideoCOMPLETE> Counter(int& calls) {
        // Holds the counter by reference, so calls must live as long as the adapter may still use
        // the callback.
        return std::make_shared<OnRewardedVideoCOMPLETE>([&calls] { ++calls; });
    }
};

TEST_F(AdNetworkAManagerTest, RewardThenCloseCallsBackOnceInTheNextStepAndLoadsANewVideo) {
    AdNetworkAManager* a = Make();
    // Time for the loads asked for at the start to come back, so that a video is ready.
    StepSeconds(0.2);
    ASSERT_TRUE(a->isNetworkA_RewardAdLoaded());
    int calls = 0;
    ASSERT_TRUE(a->ShowRewardBasedVideo(Counter(calls)));
    StepSeconds(0.6);  // the whole video
    EXPECT_TRUE(a->rewardFinish);
    EXPECT_EQ(calls, 0) << "the reward alone is not enough: the video is still open";
    EXPECT_EQ(LoadsOf("a-video"), 1);

    net.PressClose();
    net.WaitIdle();  // the close has arrived; no frame has run since
    EXPECT_EQ(calls, 0) << "never from inside the network's event";
    // This is the hand-over: the close event has left its mark on the adapter, and the per-frame
    // step finds it and makes the call.
    Step();
    EXPECT_EQ(calls, 1);
    // One load from the start and one from the close. The count was still 1 after the reward, so
    // the reward by itself loads nothing.
    EXPECT_EQ(LoadsOf("a-video"), 2) << "a new video loads at the close";
    StepSeconds(0.5);
    EXPECT_EQ(calls, 1) << "exactly once";
    EXPECT_TRUE(a->isNetworkA_RewardAdLoaded());
}

TEST_F(AdNetworkAManagerTest, AVideoClosedEarlyGivesNothingAndTheCloseLastsOneStep) {
    AdNetworkAManager* a = Make();
    StepSeconds(0.2);
    int calls = 0;
    ASSERT_TRUE(a->ShowRewardBasedVideo(Counter(calls)));
    // Three frames in, the video is far from its end, so the close comes without a reward.
    Step(3);
    net.PressClose();
    net.WaitIdle();
    EXPECT_TRUE(a->rewardClose);
    Step();
    // The step clears the close even when there was no reward. Left set, it could pair with the
    // reward of a later video while that one was still open.
    EXPECT_FALSE(a->rewardClose);
    StepSeconds(1);
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(a->rewardFinish);
}

TEST_F(AdNetworkAManagerTest, AShowWithNothingLoadedLoadsAndKeepsTheOldCallback) {
    AdNetworkAManager* a = Make();
    Step();  // Start asked for the first video; it is not back yet
    ASSERT_FALSE(a->isNetworkA_RewardAdLoaded());
    int oldCalls = 0, newCalls = 0;
    auto old = Counter(oldCalls);
    // Set directly on the field, so that the comparison below can tell by pointer whether the
    // failed show replaced it.
    a->onRewardCompletCallback = old;
    EXPECT_FALSE(a->ShowRewardBasedVideo(Counter(newCalls)));
    EXPECT_EQ(a->onRewardCompletCallback, old);
    EXPECT_EQ(LoadsOf("a-video"), 2) << "the start's load and this one";
}

TEST_F(AdNetworkAManagerTest, ASecondBannerReplacesTheFirst) {
    AdNetworkAManager* a = Make();
    Step();
    a->ShowBanner(BannerPosition::Top);
    StepSeconds(0.2);
    EXPECT_EQ(net.Shown().visibleBanners, 1) << "a loaded banner displays itself";
    // The count is checked with no step in between, so the old banner has to be destroyed within
    // this call.
    a->ShowBanner(BannerPosition::Bottom);
    EXPECT_EQ(net.LiveSlots(AdFormat::Banner), 1) << "the first is gone before the second loads";
    StepSeconds(0.2);
    EXPECT_EQ(net.Shown().visibleBanners, 1);

    // From here on no frame is run: hiding, showing and destroying take effect in the counts as
    // soon as each call returns.
    a->BannerVisibility(false);
    EXPECT_EQ(net.Shown().visibleBanners, 0);
    EXPECT_EQ(net.LiveSlots(AdFormat::Banner), 1) << "hiding keeps it";
    a->BannerVisibility(true);
    EXPECT_EQ(net.Shown().visibleBanners, 1);
    a->Destroybanner();
    EXPECT_EQ(net.LiveSlots(AdFormat::Banner), 0);
    // The pointer is cleared along with the slot, so the two calls that follow find no banner
    // rather than a stale one.
    EXPECT_EQ(a->_bannerView, nullptr);
    a->BannerVisibility(true);  // nothing to show: no crash, nothing made
    a->Destroybanner();
    EXPECT_EQ(net.LiveSlots(AdFormat::Banner), 0);
}

TEST_F(AdNetworkAManagerTest, TheTestSwitchDecidesWhatEveryRequestCarries) {
    for (bool testing : {true, false}) {
        SCOPED_TRACE(testing ? "testing" : "live");
        // The list of requests goes on growing through both passes, so only those from this index
        // on belong to the present adapter.
        const size_t before = net.Requests().size();
        AdNetworkAManager* a = Make(testing);
        Step();
        a->ShowBanner(BannerPosition::Top);
        // One step is too short for the start's loads to come back, so this show finds nothing
        // ready and asks for another load. That is the fifth request: three at the start, one
        // banner, one reload.
        a->ShowInterstial();
        auto requests = net.Requests();
        ASSERT_EQ(requests.size() - before, 5u) << "three at start, the banner, one reload";
        for (size_t i = before; i < requests.size(); ++i) {
            const auto& r = requests[i];
            if (testing) {
                EXPECT_EQ(r.keywords, std::vector<std::string>{"game"});
                // Stops the test here if the key is absent, since at() in the next check would
                // throw.
                ASSERT_EQ(r.extras.count("color_bg"), 1u);
                EXPECT_EQ(r.extras.at("color_bg"), "9B30FF");
                // rfind with position 0 looks only at the beginning, so this asks whether the id
                // starts with that text.
                EXPECT_EQ(r.unitId.rfind("house-a/sample/android/", 0), 0u) << r.unitId;
            } else {
                EXPECT_TRUE(r.keywords.empty());
                EXPECT_TRUE(r.extras.empty());
                EXPECT_EQ(r.unitId.rfind("a-", 0), 0u) << r.unitId;
            }
        }
        // The adapter goes before the next pass, so its requests cannot mix with those of the next
        // one.
        a->GetObject().Destroy();
        Step();
    }
}

TEST_F(AdNetworkAManagerTest, UnitIdsByPlatform) {
    struct Case {
        const char* name;
        engine::PlatformKind platform;
        bool testing;
        // The ids expected after the first step, in the order banner, main interstitial, second
        // interstitial, rewarded video.
        const char *banner, *main, *second, *video;
    };
    using Ids = engine::ads::networka::SampleUnitIds;
    const Case cases[] = {
        {"android", engine::PlatformKind::Android, false, "a-banner", "a-main", "a-second", "a-video"},
        {"desktop is android", engine::PlatformKind::LinuxDesktop, false, "a-banner", "a-main", "a-second",
         "a-video"},
        {"ios: the second unit serves from the main id", engine::PlatformKind::IPhone, false, "ios-banner",
         "ios-main", "ios-main", "ios-video"},
        {"android test ids", engine::PlatformKind::Android, true, Ids::kAndroidBanner,
         Ids::kAndroidInterstitial, Ids::kAndroidInterstitial, Ids::kAndroidRewarded},
        {"ios test ids", engine::PlatformKind::IPhone, true, Ids::kIosBanner, Ids::kIosInterstitial,
         Ids::kIosInterstitial, Ids::kIosRewarded},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AdNetworkAManager* a = Make(c.testing);
        // Make has set Android; changing it here still counts because no step has run yet.
        a->platform = c.platform;
        Step();
        EXPECT_EQ(a->bannerUnitId, c.banner);
        EXPECT_EQ(a->interstialUnitId, c.main);
        EXPECT_EQ(a->interstialUnitIdOnly, c.second);
        EXPECT_EQ(a->rewardUnitId, c.video);
        a->GetObject().Destroy();
        Step();
    }
}

TEST_F(AdNetworkAManagerTest, ClosingOneInterstitialUnitReloadsOnlyThatUnit) {
    struct Case {
        const char* name;
        bool second;
        const char *shown, *other;
    };
    for (const Case& c :
         {Case{"main", false, "a-main", "a-second"}, Case{"second", true, "a-second", "a-main"}}) {
        SCOPED_TRACE(c.name);
        AdNetworkAManager* a = Make();
        StepSeconds(0.2);
        // Taken before the show, so the checks below measure only what this close adds, whatever
        // was loaded at the start or in the earlier pass.
        const int shownLoads = LoadsOf(c.shown), otherLoads = LoadsOf(c.other);
        ASSERT_TRUE(c.second ? a->ShowInterstialOnly() : a->ShowInterstial());
        EXPECT_TRUE(net.Shown().showing);
        StepSeconds(0.3);  // the close control is there after its wait
        net.PressClose();
        Step(2);
        EXPECT_EQ(LoadsOf(c.shown), shownLoads + 1);
        // The other unit still has its advert, and a reload here would mean that the two units
        // share their close handling.
        EXPECT_EQ(LoadsOf(c.other), otherLoads);
        a->GetObject().Destroy();
        Step();
    }
}

TEST_F(AdNetworkAManagerTest, FailuresAreLoggedWithTheNetworksMessageAndNotRetried) {
    testutil::LogCapture log;
    auto s = testutil::QuickAds();
    s.fillRate = 0;
    // In place before the adapter exists, so even the loads at its start go unfilled.
    net.SetSettings(s);
    AdNetworkAManager* a = Make();
    StepSeconds(0.5);
    EXPECT_FALSE(a->isNetworkA_RewardAdLoaded());
    EXPECT_EQ(LoadsOf("a-video"), 1) << "no retry after a failed load";
    EXPECT_EQ(LoadsOf("a-main"), 1);

    // The cause of failure changes here. The two shows below find nothing ready and each asks for
    // a load, which now fails for want of a network, so the log ends up with both messages.
    online = false;
    int calls = 0;
    EXPECT_FALSE(a->ShowRewardBasedVideo(Counter(calls)));
    EXPECT_FALSE(a->ShowInterstial());
    StepSeconds(0.5);
    EXPECT_EQ(LoadsOf("a-video"), 2);
    EXPECT_EQ(calls, 0);
    using N = engine::ads::HouseAdNetwork;
    const std::string all = log.All();
    // The video's message is looked for from the first phase and the interstitial's from the
    // second, so each handler is seen to pass on the network's own text.
    EXPECT_NE(all.find(std::string("HandleRewardedAdFailedToLoad event received with message: ") +
                       N::kNoFillMessage),
              std::string::npos)
        << all;
    EXPECT_NE(all.find(std::string("HandleInterstitialFailedToLoad event received with message: ") +
                       N::kNoNetworkMessage),
              std::string::npos)
        << all;
}

// The events of a banner, an interstitial and a rewarded video watched to its
// end, each written to the debug log in the network's own words, the reward
// before the close that delivers it.
TEST_F(AdNetworkAManagerTest, TheSuccessPathIsLoggedEventByEvent) {
    // Made before the adapter, so that the events of its first loads are captured too.
    testutil::LogCapture log;
    AdNetworkAManager* a = Make();
    Step();  // Start chose the unit ids
    a->ShowBanner(BannerPosition::Bottom);
    StepSeconds(0.2);
    EXPECT_EQ(log.Lines("HandleAdLoaded event received"), 1) << log.All();
    // Both interstitial units log in the same words, so a single line would mean that one of them
    // did not load.
    EXPECT_EQ(log.Lines("HandleInterstitialLoaded event received"), 2) << "the main and the second unit";
    EXPECT_EQ(log.Lines("HandleRewardedAdLoaded event received"), 1);

    ASSERT_TRUE(a->ShowInterstial());
    Step();
    EXPECT_EQ(log.Lines("HandleInterstitialOpened event received"), 1) << log.All();
    StepSeconds(0.3);  // its close control comes
    net.PressClose();
    net.WaitIdle();
    Step();
    EXPECT_EQ(log.Lines("HandleInterstitialClosed event received"), 1) << log.All();

    int calls = 0;
    ASSERT_TRUE(a->ShowRewardBasedVideo(Counter(calls)));
    Step();
    EXPECT_EQ(log.Lines("HandleRewardedAdOpening event received"), 1) << log.All();
    StepSeconds(0.6);
    const std::string reward = "HandleRewardedAdRewarded event received for 1 coins";
    EXPECT_EQ(log.Lines(reward), 1) << log.All();
    net.PressClose();
    net.WaitIdle();
    Step();
    EXPECT_EQ(log.Lines("HandleRewardedAdClosed event received"), 1) << log.All();
    // The order matters because the close is what leads to the callback: a reward arriving after
    // it would come too late for that step.
    EXPECT_LT(log.IndexOf(reward), log.IndexOf("HandleRewardedAdClosed event received"));
    EXPECT_EQ(calls, 1);
    // A run in which everything succeeds must leave no warning behind.
    EXPECT_EQ(log.Warnings(), 0) << log.All();
}

}  // namespace
