/*
 * Drives the adverts of network B from the main thread while the network answers on its own. Start
 * fixes the ids and the main queue, then initialises; the completion listener queues the first
 * loads. A show request either starts a ready unit or asks for a load and returns false. Listener
 * code reaches the loading methods through OnMainThread, and an earned reward travels through
 * rewardFinish to Update.
 */
#include "services/AdNetworkBManager.h"

#include <spdlog/spdlog.h>

#include "engine/Engine.h"

namespace nb = engine::ads::networkb;
using Ads = nb::Advertisement;

// The self reference and the queue are set before Initialize because OnMainThread needs both as
// soon as a listener is called.
void AdNetworkBManager::Start() {
    m_self.Reset(this);
    m_mainQueue = GetObject().GetEngine().MainQueue();
    // Any platform other than IPhone takes the Android ids; with the default settings its
    // interstitial is Interstitial_Android.
    if (platform == engine::PlatformKind::IPhone) {
        _gameId = _iOSGameId;
        _bannerAdUnitId = _iOSBannerAdUnitId;
        _interstialAdUnitId = _iOSInterstialAdUnitId;
        _rewardAdUnitId = _iOSRewardAdUnitId;
    } else {
        _gameId = _androidGameId;
        _bannerAdUnitId = _androidBannerAdUnitId;
        _interstialAdUnitId = _androidInterstialAdUnitId;
        _rewardAdUnitId = _androidRewardAdUnitId;
    }
    Ads::Initialize(_gameId, isTesting, _enablePerPlacementMode, this);
}

void AdNetworkBManager::OnDestroy() {
    // No listener call or banner callback reaches this object once it is gone.
    // The network knows it by each listener's own address, one per interface.
    Ads::Forget(static_cast<engine::ads::networkb::InitializationListener*>(this));
    Ads::Forget(static_cast<engine::ads::networkb::LoadListener*>(this));
    Ads::Forget(static_cast<engine::ads::networkb::ShowListener*>(this));
    // The banner id is empty until Start picks one, so an adapter destroyed before Start leaves
    // the banner alone.
    if (engine::ads::HouseAdNetwork::Current() && !_bannerAdUnitId.empty()) Ads::Banner::Hide(true);
}

// The closure holds a Ref instead of this and resolves it when it runs, so work still queued when
// the adapter is destroyed is dropped. Before Start there is no queue and the work is dropped at
// once.
void AdNetworkBManager::OnMainThread(void (AdNetworkBManager::*work)()) {
    if (!m_mainQueue) return;
    engine::Ref<AdNetworkBManager> self = m_self;
    m_mainQueue->Post([self, work] {
        if (AdNetworkBManager* b = self.Get()) (b->*work)();
    });
}

// --- Banner -------------------------------------------------------------------------------

void AdNetworkBManager::ShowBanner(BannerPositionB _position) {
    // The cast goes by number: BottomCenter is 4 here and is passed as the network's value 4, so
    // both enums must list the positions in the same order.
    Ads::Banner::SetPosition(static_cast<nb::BannerPosition>(_position));
    nb::BannerLoadOptions options;
    // Posted: the banner's callbacks arrive on the network's thread.
    options.loadCallback = [this] {
        spdlog::debug("Banner loaded");
        OnMainThread(&AdNetworkBManager::OnBannerLoaded);
    };
    // The error may come before the network is up, from an answer that no
    // listener's Forget reaches: it only logs, it never touches this object.
    options.errorCallback = [](const std::string& message) { OnBannerError(message); };
    Ads::Banner::Load(_bannerAdUnitId, std::move(options));
}

// Second half of ShowBanner, queued by its load callback; Load alone puts nothing on screen.
void AdNetworkBManager::OnBannerLoaded() {
    Ads::Banner::Show(_bannerAdUnitId);
}

void AdNetworkBManager::OnBannerError(const std::string& message) {
    spdlog::debug("Banner Error: {}", message);
}

void AdNetworkBManager::BannerVisibility(bool isVisible) {
    // Hide takes false for a passing hide and true in Destroybanner, where the banner is given up.
    if (isVisible)
        Ads::Banner::Show();
    else
        Ads::Banner::Hide(false);
}

void AdNetworkBManager::Destroybanner() {
    Ads::Banner::Hide(true);
}

// --- Full-screen units --------------------------------------------------------------------

void AdNetworkBManager::LoadInterstitialAd() {
    spdlog::debug("Loading Ad: {}", _interstialAdUnitId);
    // The listeners for the outcome only log. Whether the unit can be shown is asked from IsReady
    // each time, so no loaded flag is kept here.
    Ads::Load(_interstialAdUnitId, this);
}

void AdNetworkBManager::LoadRewardAd() {
    spdlog::debug("Loading Ad: {}", _rewardAdUnitId);
    Ads::Load(_rewardAdUnitId, this);
}

bool AdNetworkBManager::ShowInterstial() {
    if (Ads::IsReady(_interstialAdUnitId)) {
        spdlog::debug("Showing Ad: {}", _interstialAdUnitId);
        Ads::Show(_interstialAdUnitId, this);
        return true;
    }
    // The load serves a later request; false lets the caller turn to the other network now.
    LoadInterstitialAd();
    return false;
}

bool AdNetworkBManager::isNetworkB_RewardAdLoaded() const {
    return Ads::IsReady(_rewardAdUnitId);
}

bool AdNetworkBManager::ShowRewardBasedVideo(std::shared_ptr<OnRewardedVideoCOMPLETE> callback) {
    if (!isNetworkB_RewardAdLoaded()) {
        LoadRewardAd();
        return false;
    }
    spdlog::debug("Showing Ad: {}", _rewardAdUnitId);
    // Stored before Show so that it is in place when the video completes. A refused request
    // returns earlier and leaves the previous callback untouched.
    onRewardCompletCallback = std::move(callback);
    Ads::Show(_rewardAdUnitId, this);
    return true;
}

void AdNetworkBManager::Update() {
    // The exchange reads and clears the flag in one step, so a completion set by the network's
    // thread is delivered in one frame only. Both the pointer and the function are tested, since
    // calling an empty std::function throws.
    if (rewardFinish.exchange(false))
        if (onRewardCompletCallback && *onRewardCompletCallback) (*onRewardCompletCallback)();
}

// --- Listeners (the network's thread) -----------------------------------------------------

void AdNetworkBManager::OnInitializationComplete() {
    OnMainThread(&AdNetworkBManager::LoadInterstitialAd);
    OnMainThread(&AdNetworkBManager::LoadRewardAd);
}

void AdNetworkBManager::OnInitializationFailed(nb::InitializationError error, const std::string& message) {
    spdlog::debug("Network B initialization failed: {} - {}", nb::Name(error), message);
}

void AdNetworkBManager::OnNetworkBAdLoaded(const std::string& adUnitId) {
    spdlog::debug("OnNetworkBAdLoaded: {}", adUnitId);
}

void AdNetworkBManager::OnNetworkBFailedToLoad(const std::string& adUnitId, nb::LoadError error,
                                               const std::string& message) {
    spdlog::debug("Error loading Ad Unit: {} - {} - {}", adUnitId, nb::Name(error), message);
}

// rewardFinish stays as it was, so a failed show earns no reward.
void AdNetworkBManager::OnNetworkBShowFailure(const std::string& adUnitId, nb::ShowError error,
                                              const std::string& message) {
    spdlog::debug("Error showing Ad Unit {}: {} - {}", adUnitId, nb::Name(error), message);
}

void AdNetworkBManager::OnNetworkBShowStart(const std::string& adUnitId) {
    spdlog::debug("OnNetworkBShowStart >> {}", adUnitId);
}

void AdNetworkBManager::OnNetworkBShowClick(const std::string& adUnitId) {
    spdlog::debug("OnNetworkBShowClick >> {}", adUnitId);
}

void AdNetworkBManager::OnNetworkBShowComplete(const std::string& adUnitId, nb::ShowCompletionState state) {
    spdlog::debug("OnNetworkBShowComplete >> {}", adUnitId);
    if (state != nb::ShowCompletionState::Completed) return;  // skipped or unknown: no reward, no reload
    // With the default Android ids, Rewarded_Android raises the flag and queues a reload,
    // Interstitial_Android only queues a reload, and an id matching neither does nothing.
    if (adUnitId == _rewardAdUnitId) {
        rewardFinish = true;
        OnMainThread(&AdNetworkBManager::LoadRewardAd);
    } else if (adUnitId == _interstialAdUnitId) {
        OnMainThread(&AdNetworkBManager::LoadInterstitialAd);
    }
}
