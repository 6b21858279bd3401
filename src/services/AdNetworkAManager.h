#pragma once
// The adapter of advert network A: one banner, two independent interstitial
// units (the main one and a second one) and one rewarded video. At start it
// picks its unit ids by platform and test switch, starts the network and
// loads one advert of each full-screen kind; afterwards each unit is loaded
// again when it closes or when a show finds it not loaded.
//
// The network's events arrive on its own thread. The handlers only log, set
// the two atomic flags and hand reloads to the main thread (the engine's main
// queue); the reward reaches the caller's callback from Update, on the main
// thread, in the first frame after the video closed with its reward earned.
#include <atomic>
#include <memory>
#include <string>

#include "backends/os/AppServices.h"
#include "sdk/ads/NetworkA.h"
#include "services/AdNetworks.h"

class AdNetworkAManager : public AdNetworkA {
public:
    // --- Settings (scene data) ---------------------------------------------------
    bool isTesting = false;
    std::string AN_bannerid;
    std::string AN_interstialidOnly;
    std::string AN_interstialid;
    std::string AN_rewadid;
    std::string IOS_bannerid;
    std::string IOS_interstialid;
    std::string IOS_rewadid;

    // --- State -----------------------------------------------------------------------
    std::unique_ptr<engine::ads::networka::BannerView> _bannerView;
    std::unique_ptr<engine::ads::networka::InterstitialAd> _interstitial;
    std::unique_ptr<engine::ads::networka::InterstitialAd> _interstitialOnly;
    std::unique_ptr<engine::ads::networka::RewardedAd> _rewardedAd;
    std::string bannerUnitId;
    std::string interstialUnitId;
    std::string interstialUnitIdOnly;
    std::string rewardUnitId;
    std::shared_ptr<OnRewardedVideoCOMPLETE> onRewardCompletCallback;
    std::atomic<bool> rewardClose{false};
    std::atomic<bool> rewardFinish{false};

    // The platform whose unit ids are used; the device's own unless a test says otherwise.
    engine::PlatformKind platform = engine::AppServices::Platform();

    // Keyword and extra every request carries while testing.
    static constexpr const char* kTestKeyword = "game";
    static constexpr const char* kTestExtraKey = "color_bg";
    static constexpr const char* kTestExtraValue = "9B30FF";

    // --- Called by the façade -------------------------------------------------------
    void ShowBanner(BannerPosition _position) override;
    void BannerVisibility(bool isVisible) override;
    void Destroybanner() override;
    bool ShowInterstial() override;
    bool ShowInterstialOnly() override;
    bool ShowRewardBasedVideo(std::shared_ptr<OnRewardedVideoCOMPLETE> callback) override;
    bool isNetworkA_RewardAdLoaded() const override;

    engine::ads::networka::AdRequest CreateAdRequest() const;

    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    void ChooseUnitIds();
    void RequestBanner(BannerPosition _pos);
    void RequestNetworkAInterstitial();
    void RequestNetworkAInterstitialOnly();
    void RequestNetworkARewardVideo();
    // Runs `work` on the main thread at the start of the next frame, if this adapter still lives.
    void OnMainThread(void (AdNetworkAManager::*work)());

    void HandleAdLoaded();
    void HandleAdFailedToLoad(const engine::ads::networka::AdError& error);
    void HandleAdOpened();
    void HandleAdClosed();
    void HandleInterstitialLoaded();
    void HandleInterstitialFailedToLoad(const engine::ads::networka::AdError& error);
    void HandleInterstitialOpened();
    void HandleInterstitialClosed();
    void HandleInterstitialOnlyClosed();
    void HandleRewardedAdLoaded();
    void HandleRewardedAdFailedToLoad(const engine::ads::networka::AdError& error);
    void HandleRewardedAdOpening();
    void HandleRewardedAdFailedToShow(const engine::ads::networka::AdError& error);
    void HandleRewardedAdClosed();
    void HandleUserEarnedReward(const engine::ads::networka::Reward& reward);

    engine::Ref<AdNetworkAManager> m_self;  // taken on the main thread; copied by the handlers
    engine::MainThreadQueuePtr m_mainQueue;
};
