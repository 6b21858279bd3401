// Network B's adapter over the local advert network: nothing loads before the
// network is up; a completed rewarded view calls back once from the next
// per-frame step and reloads at once; a skipped one gives nothing.
#include <gtest/gtest.h>

#include "backends/os/ServicesTestUtil.h"
#include "sdk/ads/NetworkB.h"
#include "services/AdNetworkBManager.h"
#include "services/AdTestUtil.h"

namespace {

using engine::ads::AdFormat;

class AdNetworkBManagerTest : public testutil::AdTest {
protected:
    // Sets only the platform and the game id; the unit ids seen in the tests, such as
    // Rewarded_Android, are the adapter's own defaults. The first step starts the initialisation,
    // so a test can still change fields before it.
    AdNetworkBManager* Make() {
        auto* b = eng.CreateObject("NetworkB")->AddComponent<AdNetworkBManager>();
        b->platform = engine::PlatformKind::Android;
        b->_androidGameId = "game-1";
        return b;
    }
    std::shared_ptr<OnRewardedVideoCOMPLETE> Counter(int& calls) {
        return std::make_shared<OnRewardedVideoCOMPLETE>([&calls] { ++calls; });
    }
};

TEST_F(AdNetworkBManagerTest, UnitsLoadOnlyAfterTheInitialisationCompletes) {
    // Captures from before the adapter is made, because the order of its first loads is checked in
    // the log.
    testutil::LogCapture log;
    AdNetworkBManager* b = Make();
    Step();
    EXPECT_EQ(net.Requests().size(), 0u) << "nothing before the network is up";
    int calls = 0;
    EXPECT_FALSE(b->ShowRewardBasedVideo(Counter(calls))) << "a show before then finds nothing ready";
    // A show that fails does not keep the callback, so no later video can pay out for it.
    EXPECT_EQ(b->onRewardCompletCallback, nullptr);
    EXPECT_NE(log.All().find("Loading Ad: Rewarded_Android"), std::string::npos) << "and asks for a load";

    StepSeconds(0.3);
    EXPECT_EQ(LoadsOf("Interstitial_Android"), 1);
    // One, not two: the load asked for by the early show was turned away while the network was
    // coming up and never became a request. It appears only in the log, as INITIALIZE_FAILED.
    EXPECT_EQ(LoadsOf("Rewarded_Android"), 1);
    EXPECT_TRUE(b->isNetworkB_RewardAdLoaded());
    const std::string all = log.All();
    // The early show has already logged a rewarded load, so the search for the video runs from the
    // end; the first match would be that early line.
    EXPECT_LT(all.find("Loading Ad: Interstitial_Android"), all.rfind("Loading Ad: Rewarded_Android"))
        << "interstitial first, then the video";
    EXPECT_NE(all.find("Error loading Ad Unit: Rewarded_Android - INITIALIZE_FAILED"), std::string::npos)
        << all;
}

TEST_F(AdNetworkBManagerTest, ACompletedVideoCallsBackOnceAndReloadsAtOnce) {
    AdNetworkBManager* b = Make();
    StepSeconds(0.3);
    int calls = 0;
    ASSERT_TRUE(b->ShowRewardBasedVideo(Counter(calls)));
    StepSeconds(0.6);
    net.PressClose();
    net.WaitIdle();
    // The completed view has been reported but no frame has run since. The flag carries the result
    // over to the next step, which makes the call.
    EXPECT_TRUE(b->rewardFinish);
    EXPECT_EQ(calls, 0) << "never from inside the listener";
    Step();
    EXPECT_EQ(calls, 1);
    // One load when the network came up and one at the completed view.
    EXPECT_EQ(LoadsOf("Rewarded_Android"), 2) << "reloaded the moment the view completed";
    StepSeconds(0.3);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(b->isNetworkB_RewardAdLoaded());
}

TEST_F(AdNetworkBManagerTest, ASkippedVideoGivesNothingAndLoadsOnlyOnTheNextShow) {
    AdNetworkBManager* b = Make();
    StepSeconds(0.3);
    int calls = 0;
    ASSERT_TRUE(b->ShowRewardBasedVideo(Counter(calls)));
    // Five frames are well short of the video's end, so the close counts as a skip.
    Step(5);
    net.PressClose();  // early: skipped
    StepSeconds(0.3);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(LoadsOf("Rewarded_Android"), 1) << "no reload after a skip";
    EXPECT_FALSE(b->isNetworkB_RewardAdLoaded());
    // Returns false because nothing is loaded, but this is the call that asks for the second load;
    // a later show can then succeed.
    EXPECT_FALSE(b->ShowRewardBasedVideo(Counter(calls)));
    EXPECT_EQ(LoadsOf("Rewarded_Android"), 2);
}

TEST_F(AdNetworkBManagerTest, ACompletedInterstitialReloadsIt) {
    AdNetworkBManager* b = Make();
    StepSeconds(0.3);
    ASSERT_TRUE(b->ShowInterstial());
    StepSeconds(0.3);
    net.PressClose();
    Step(2);
    EXPECT_EQ(LoadsOf("Interstitial_Android"), 2);
    // Still the one from the start: a completed view reloads its own unit and leaves the other
    // alone.
    EXPECT_EQ(LoadsOf("Rewarded_Android"), 1);
}

TEST_F(AdNetworkBManagerTest, OneIdForBothUnitsCountsAsRewarded) {
    AdNetworkBManager* b = Make();
    // With the same id on both units, a completed view matches either of them. The rewarded side
    // has to win, or the callback would be lost.
    b->_androidInterstialAdUnitId = b->_androidRewardAdUnitId;
    StepSeconds(0.3);
    int calls = 0;
    ASSERT_TRUE(b->ShowRewardBasedVideo(Counter(calls)));
    StepSeconds(0.6);
    net.PressClose();
    Step(2);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(LoadsOf("Rewarded_Android"), 3)
        << "two at start (both units), one rewarded reload, no interstitial one";
}

TEST_F(AdNetworkBManagerTest, BannerVisibilityNeverLoads) {
    AdNetworkBManager* b = Make();
    StepSeconds(0.3);
    // The start has already made its requests, so the check is that this number does not move.
    const size_t before = net.Requests().size();
    b->BannerVisibility(true);
    EXPECT_EQ(net.Requests().size(), before);
    EXPECT_EQ(net.LiveSlots(AdFormat::Banner), 0);

    b->ShowBanner(BannerPositionB::BottomCenter);
    StepSeconds(0.3);
    EXPECT_EQ(net.Shown().visibleBanners, 1) << "loaded, then shown by name";
    // Hiding and showing work on the banner already loaded, so the counts change without a step.
    b->BannerVisibility(false);
    EXPECT_EQ(net.Shown().visibleBanners, 0);
    EXPECT_EQ(net.LiveSlots(AdFormat::Banner), 1) << "hidden, not destroyed";
    b->BannerVisibility(true);
    EXPECT_EQ(net.Shown().visibleBanners, 1);
    b->Destroybanner();
    EXPECT_EQ(net.LiveSlots(AdFormat::Banner), 0);
}

TEST_F(AdNetworkBManagerTest, AFailedInitialisationIsLoggedWithItsKind) {
    testutil::LogCapture log;
    AdNetworkBManager* b = Make();
    // Replaced before the first step, so the initialisation that starts there already sees this
    // value.
    b->_androidGameId = "";
    StepSeconds(0.3);
    EXPECT_NE(log.All().find("INVALID_ARGUMENT - The game id is empty"), std::string::npos) << log.All();
    // Units load only once the initialisation has completed, so a failed one leaves the network
    // without a single request.
    EXPECT_EQ(net.Requests().size(), 0u);
    EXPECT_FALSE(b->ShowInterstial());
}

// The adapter is the network's listener through three interfaces, each at its
// own address inside the object: gone while the network is still coming up,
// none of them may be called (under ASan such a call is a fault).
TEST_F(AdNetworkBManagerTest, AnAdapterGoneBeforeTheNetworkIsUpIsNeverCalled) {
    AdNetworkBManager* b = Make();
    // Enough to start the initialisation but not to finish it, so the adapter is destroyed while
    // the answer is still to come.
    Step();
    b->GetObject().Destroy();
    Step();
    // In the tests above the network is up within this time, so a call to the destroyed adapter
    // would fall in here.
    StepSeconds(0.3);
    EXPECT_EQ(net.Requests().size(), 0u) << "no loads for an adapter that is gone";
}

// A banner, an interstitial and a rewarded video watched to its end: each step
// in the debug log in the adapter's own words, and a banner that cannot load
// logged with the network's message.
TEST_F(AdNetworkBManagerTest, TheSuccessPathIsLoggedStepByStep) {
    testutil::LogCapture log;
    AdNetworkBManager* b = Make();
    StepSeconds(0.3);
    EXPECT_EQ(log.Lines("OnNetworkBAdLoaded: Interstitial_Android"), 1) << log.All();
    EXPECT_EQ(log.Lines("OnNetworkBAdLoaded: Rewarded_Android"), 1);

    b->ShowBanner(BannerPositionB::BottomCenter);
    StepSeconds(0.3);
    EXPECT_EQ(log.Lines("Banner loaded"), 1) << log.All();
    EXPECT_EQ(net.Shown().visibleBanners, 1);

    ASSERT_TRUE(b->ShowInterstial());
    Step();
    EXPECT_EQ(log.Lines("Showing Ad: Interstitial_Android"), 1) << log.All();
    EXPECT_EQ(log.Lines("OnNetworkBShowStart >> Interstitial_Android"), 1);
    StepSeconds(0.3);
    net.PressClose();
    net.WaitIdle();
    Step();
    EXPECT_EQ(log.Lines("OnNetworkBShowComplete >> Interstitial_Android"), 1) << log.All();

    int calls = 0;
    ASSERT_TRUE(b->ShowRewardBasedVideo(Counter(calls)));
    Step();
    EXPECT_EQ(log.Lines("Showing Ad: Rewarded_Android"), 1) << log.All();
    EXPECT_EQ(log.Lines("OnNetworkBShowStart >> Rewarded_Android"), 1);
    StepSeconds(0.6);
    net.PressClose();
    net.WaitIdle();
    Step();
    EXPECT_EQ(log.Lines("OnNetworkBShowComplete >> Rewarded_Android"), 1) << log.All();
    // Each of the two lines was counted once above, so their positions compare two single events.
    EXPECT_LT(log.IndexOf("Showing Ad: Rewarded_Android"),
              log.IndexOf("OnNetworkBShowComplete >> Rewarded_Android"));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(log.Warnings(), 0) << log.All();
}

// Has a fixture of its own because the settings go to the base class's constructor, before a test
// body can change them.
class AdNetworkBFailingTest : public testutil::AdTest {
protected:
    // Static because it is called to build the base, when this object does not exist yet.
    static engine::ads::HouseAdSettings Failing() {
        engine::ads::HouseAdSettings s = testutil::QuickAds();
        s.loadFailure = "no fill today";
        return s;
    }
    AdNetworkBFailingTest() : AdTest(Failing()) {}
};

TEST_F(AdNetworkBFailingTest, ABannerThatCannotLoadIsLoggedWithTheNetworksMessage) {
    testutil::LogCapture log;
    auto* b = eng.CreateObject("NetworkB")->AddComponent<AdNetworkBManager>();
    b->platform = engine::PlatformKind::Android;
    b->_androidGameId = "game-1";
    // The failure set here applies to loads, not to the initialisation, which finishes in this
    // time so that the banner's load is really tried.
    StepSeconds(0.3);
    b->ShowBanner(BannerPositionB::BottomCenter);
    StepSeconds(0.3);
    // The text set in Failing comes back unchanged behind the adapter's own prefix.
    EXPECT_EQ(log.Lines("Banner Error: no fill today"), 1) << log.All();
    EXPECT_EQ(log.Lines("Banner loaded"), 0);
    EXPECT_EQ(net.Shown().visibleBanners, 0);
}

}  // namespace
