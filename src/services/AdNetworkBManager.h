#pragma once
// The adapter of advert network B: a banner, one interstitial unit and one
// rewarded-video unit, each addressed by its unit id. At start it picks the
// game id and unit ids by platform and initialises the network with itself as
// the listener; once the network is ready it loads both full-screen units. A
// unit is loaded again after a completed view of it, or when a show finds it
// not ready.
//
// The network calls its listeners on its own thread: they only log, set the
// atomic `rewardFinish` and hand loads to the main thread; the reward reaches
// the caller's callback from Update, on the main thread.
#include <atomic>
#include <memory>
#include <string>

#include "backends/os/AppServices.h"
#include "engine/MainThreadQueue.h"
#include "sdk/ads/NetworkB.h"
#include "services/AdNetworks.h"

enum class BannerPositionB { TopLeft, TopCenter, TopRight, BottomLeft, BottomCenter, BottomRight, Center };

class AdNetworkBManager : public AdNetworkB,
                          public engine::ads::networkb::InitializationListener,
                          public engine::ads::networkb::LoadListener,
                          public engine::ads::networkb::ShowListener {
public:
    // --- Settings (scene data) ---------------------------------------------------
    bool isTesting = false;
    bool _enablePerPlacementMode = true;
    std::string _androidGameId = "ANDROID_GAME_ID (set the Android app id)";
    std::string _iOSGameId = "IOS_GAME_ID (set the iOS app id)";
    std::string _androidBannerAdUnitId = "Banner_Android";
    std::string _androidInterstialAdUnitId = "Interstitial_Android";
    std::string _androidRewardAdUnitId = "Rewarded_Android";
    std::string _iOSBannerAdUnitId = "Banner_iOS";
    std::string _iOSInterstialAdUnitId = "Interstitial_iOS";
    std::string _iOSRewardAdUnitId = "Rewarded_iOS";

    // --- State -----------------------------------------------------------------------
    std::string _gameId;
    std::string _bannerAdUnitId;
    std::string _interstialAdUnitId;
    std::string _rewardAdUnitId;
    std::shared_ptr<OnRewardedVideoCOMPLETE> onRewardCompletCallback;
    std::atomic<bool> rewardFinish{false};

    engine::PlatformKind platform = engine::AppServices::Platform();

    // --- Called by the façade -------------------------------------------------------
    void ShowBanner(BannerPositionB _position);
    void BannerVisibility(bool isVisible) override;
    void Destroybanner() override;
    bool ShowInterstial() override;
    bool ShowRewardBasedVideo(std::shared_ptr<OnRewardedVideoCOMPLETE> callback) override;
    bool isNetworkB_RewardAdLoaded() const override;

    // --- Called by the network (its thread) ---------------------------------------------
    void OnInitializationComplete() override;
    void OnInitializationFailed(engine::ads::networkb::InitializationError error,
                                const std::string& message) override;
    void OnNetworkBAdLoaded(const std::string& adUnitId) override;
    void OnNetworkBFailedToLoad(const std::string& adUnitId, engine::ads::networkb::LoadError error,
                                const std::string& message) override;
    void OnNetworkBShowFailure(const std::string& adUnitId, engine::ads::networkb::ShowError error,
                               const std::string& message) override;
    void OnNetworkBShowStart(const std::string& adUnitId) override;
    void OnNetworkBShowClick(const std::string& adUnitId) override;
    void OnNetworkBShowComplete(const std::string& adUnitId,
                                engine::ads::networkb::ShowCompletionState showCompletionState) override;

    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    void LoadInterstitialAd();
    void LoadRewardAd();
    void OnBannerLoaded();
    static void OnBannerError(const std::string& message);
    void OnMainThread(void (AdNetworkBManager::*work)());

    engine::Ref<AdNetworkBManager> m_self;
    engine::MainThreadQueuePtr m_mainQueue;
};
