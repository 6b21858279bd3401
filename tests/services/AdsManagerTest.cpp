// The advert façade routes each request to the networks by priority and relays
// a rewarded video watched to the end to the screen that asked for it.
#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "services/AdNetworkAManager.h"
#include "services/AdNetworkBManager.h"
#include "services/AdTestUtil.h"
#include "services/AdsManager.h"

namespace {

// A network that records what it was asked; "loaded" decides whether a show starts.
struct FakeA : AdNetworkA {
    bool interstitialLoaded = false, rewardLoaded = false;
    int interstitialAsks = 0, rewardAsks = 0, bannerShows = 0, bannerDestroys = 0;
    std::shared_ptr<OnRewardedVideoCOMPLETE> kept;
    void ShowBanner(BannerPosition) override { ++bannerShows; }
    void BannerVisibility(bool) override {}
    void Destroybanner() override { ++bannerDestroys; }
    bool ShowInterstial() override {
        ++interstitialAsks;
        return interstitialLoaded;
    }
    bool ShowInterstialOnly() override { return ShowInterstial(); }
    bool ShowRewardBasedVideo(std::shared_ptr<OnRewardedVideoCOMPLETE> cb) override {
        ++rewardAsks;
        if (rewardLoaded) kept = std::move(cb);
        return rewardLoaded;
    }
    bool isNetworkA_RewardAdLoaded() const override { return rewardLoaded; }
};
struct FakeB : AdNetworkB {
    bool interstitialLoaded = false, rewardLoaded = false;
    int interstitialAsks = 0, rewardAsks = 0;
    std::shared_ptr<OnRewardedVideoCOMPLETE> kept;
    void BannerVisibility(bool) override {}
    void Destroybanner() override {}
    bool ShowInterstial() override {
        ++interstitialAsks;
        return interstitialLoaded;
    }
    bool ShowRewardBasedVideo(std::shared_ptr<OnRewardedVideoCOMPLETE> cb) override {
        ++rewardAsks;
        if (rewardLoaded) kept = std::move(cb);
        return rewardLoaded;
    }
    bool isNetworkB_RewardAdLoaded() const override { return rewardLoaded; }
};

class AdsManagerTest : public ::testing::Test {
protected:
    engine::Engine eng;
    engine::Object* o = eng.CreateObject("Ads");
    AdsManager* ads = o->AddComponent<AdsManager>();
    FakeA* a = o->AddComponent<FakeA>();
    FakeB* b = o->AddComponent<FakeB>();
    bool online = true;
    void SetUp() override {
        ads->_networkA_manager.Reset(a);
        ads->_networkB_manager.Reset(b);
        ads->reachability = [this] { return online; };
    }
};

}  // namespace

TEST_F(AdsManagerTest, InterstitialsFollowThePriority) {
    ads->_interstitialPriority = AdsPriority::NetworkB;
    b->interstitialLoaded = true;
    ads->showInterstitialAd();
    EXPECT_EQ(b->interstitialAsks, 1);
    EXPECT_EQ(a->interstitialAsks, 0) << "B showed: A is not asked and does not reload";

    ads->_interstitialPriority = AdsPriority::NetworkA;
    ads->showInterstitialAd();
    EXPECT_EQ(a->interstitialAsks, 1) << "A had nothing, so it starts loading";
    EXPECT_EQ(b->interstitialAsks, 2) << "and B shows";
}

TEST_F(AdsManagerTest, OfflineAsksNobodyForInterstitialsOrBanners) {
    online = false;
    ads->showInterstitialAd();
    ads->showInterstitialAdOnly();
    ads->NETWORKA_ShowBanner(BannerPosition::Top);
    EXPECT_EQ(a->interstitialAsks + b->interstitialAsks, 0);
    EXPECT_EQ(a->bannerShows, 0);
    ads->NETWORKA_BannerVisibility(false, true);  // hiding needs no network
    EXPECT_EQ(a->bannerDestroys, 1);
}

TEST_F(AdsManagerTest, RewardedVideoRelayAndAvailability) {
    ads->_rewardPriority = AdsPriority::NetworkA;
    EXPECT_FALSE(ads->isRewardAdAvailable());
    b->rewardLoaded = true;
    EXPECT_TRUE(ads->isRewardAdAvailable()) << "B alone is enough, whatever the priority";
    int rewarded = 0;
    ads->onRewardCompletCallback = [&] { ++rewarded; };
    online = false;  // rewarded requests have no reachability test
    ads->showRewardAd();
    EXPECT_EQ(a->rewardAsks, 1) << "A starts a load";
    EXPECT_EQ(b->rewardAsks, 1) << "B shows the video";
    ASSERT_TRUE(b->kept);
    EXPECT_FALSE(a->kept) << "a network that showed nothing keeps nothing";
    (*b->kept)();  // watched to the end
    (*b->kept)();  // and another one, after the same assignment
    EXPECT_EQ(rewarded, 2);
}

TEST_F(AdsManagerTest, AbsentAdaptersAreSkipped) {
    b->rewardLoaded = true;
    ads->_networkA_manager.Reset();  // A was never set up
    b->Destroy();                    // B's component is gone: the live-object test fails
    eng.FlushDestroyed();
    EXPECT_FALSE(ads->isRewardAdAvailable());
    ads->showInterstitialAd();  // neither is asked: a dangling call would crash here under the sanitizers
    ads->showRewardAd();
    ads->NETWORKA_ShowBanner(BannerPosition::Bottom);
    ads->NETWORKB_BannerVisibility(true, true);
    EXPECT_EQ(AdsManager::Inst(), ads);
}

namespace {

// Whether a full-screen advert covers the game, as the turn clock asks it:
// through both real adapters over the local network, for an interstitial and a
// video, from the frame it opens until it is closed; nothing for a banner.
class AdsOnScreenTest : public testutil::AdTest {
protected:
    AdsOnScreenTest() {
        engine::Object* o = eng.CreateObject("Ads");
        ads = o->AddComponent<AdsManager>();
        auto* a = o->AddComponent<AdNetworkAManager>();
        a->AN_interstialid = a->AN_interstialidOnly = "a-main";
        a->AN_rewadid = "a-video";
        a->AN_bannerid = "a-banner";
        auto* b = o->AddComponent<AdNetworkBManager>();
        b->_androidGameId = "game";
        ads->_networkA_manager.Reset(a);
        ads->_networkB_manager.Reset(b);
        ads->reachability = [] { return true; };
    }
    AdsManager* ads = nullptr;
};

}  // namespace

TEST_F(AdsOnScreenTest, AFullScreenAdvertIsSeenFromOpeningToClosing) {
    StepSeconds(0.5);  // everything is loaded
    ads->NETWORKA_ShowBanner(BannerPosition::Top);
    StepSeconds(0.3);
    ASSERT_EQ(net.Shown().visibleBanners, 1);
    EXPECT_FALSE(ads->FullScreenAdShowing()) << "a banner covers nothing";

    ads->showInterstitialAd();
    Step();
    EXPECT_TRUE(ads->FullScreenAdShowing());
    StepSeconds(testutil::QuickAds().closeDelay + 0.05);
    EXPECT_TRUE(ads->FullScreenAdShowing()) << "until the player closes it";
    net.PressClose();
    Step(2);
    EXPECT_FALSE(ads->FullScreenAdShowing());

    StepSeconds(0.3);
    ASSERT_TRUE(ads->isRewardAdAvailable());
    ads->showRewardAd();
    Step();
    EXPECT_TRUE(ads->FullScreenAdShowing()) << "a rewarded video";
    StepSeconds(testutil::QuickAds().videoLength + 0.05);
    net.PressClose();
    Step(2);
    EXPECT_FALSE(ads->FullScreenAdShowing());
}
