/*
 * Routes advert requests to whichever network adapters are present and carries the reward back to
 * the game. Interstitial and reward requests go through AskInOrder, where an absent adapter counts
 * as a refusal, so the other network gets its turn. The reward returns through a callback made for
 * each attempt, which ends in onRewardCompletCallback. Banner calls address one network by name
 * and have no fallback.
 */
#include "services/AdsManager.h"

#include "backends/os/AppServices.h"
#include "engine/Engine.h"
#include "sdk/ads/HouseAdNetwork.h"

namespace {
// Asks the network named first by the priority, then the other one if the first did not show anything.
template <class AskA, class AskB>
void AskInOrder(AdsPriority priority, AskA askA, AskB askB) {
    // With NetworkB first and its unit not loaded, B starts a load and returns false, then A is
    // asked. When the first returns true the second is not called, so one request cannot show two
    // adverts.
    switch (priority) {
        case AdsPriority::NetworkB:
            if (!askB()) askA();
            break;
        case AdsPriority::NetworkA:
            if (!askA()) askB();
            break;
    }
}
}  // namespace

void AdsManager::Awake() {
    engine::Current<AdsManager>::Set(*this);
}

void AdsManager::OnDestroy() {
    engine::Current<AdsManager>::Clear(*this);
}

bool AdsManager::FullScreenAdShowing() const {
    // Both adapters show through the engine's advert network, which knows what is on screen.
    const auto* net = GetObject().GetEngine().GetService<engine::ads::HouseAdNetwork>();
    return net && net->Shown().showing;
}

bool AdsManager::internetAvail() const {
    // A set test function replaces the device's answer entirely.
    if (reachability) return reachability();
    return engine::AppServices::InternetReachability() != engine::Reachability::NotReachable;
}

void AdsManager::NETWORKA_ShowBanner(BannerPosition _position) {
    if (!internetAvail()) return;
    if (auto* a = _networkA_manager.Get()) a->ShowBanner(_position);
}

// Works offline too, unlike showing a banner. The destroy step comes last, after the visibility
// change.
void AdsManager::NETWORKA_BannerVisibility(bool isVisible, bool destroy) {
    auto* a = _networkA_manager.Get();
    if (!a) return;
    a->BannerVisibility(isVisible);
    if (destroy) a->Destroybanner();
}

void AdsManager::NETWORKB_BannerVisibility(bool isVisible, bool destroy) {
    auto* b = _networkB_manager.Get();
    if (!b) return;
    b->BannerVisibility(isVisible);
    if (destroy) b->Destroybanner();
}

void AdsManager::showInterstitialAdOnly() {
    if (!internetAvail()) return;
    // Network B has no counterpart to this unit, so a refusal is final for this request.
    if (auto* a = _networkA_manager.Get()) a->ShowInterstialOnly();
}

void AdsManager::showInterstitialAd() {
    if (!internetAvail()) return;
    // Presence is tested before each call: a show may destroy an adapter's scene.
    auto askA = [this] {
        auto* a = _networkA_manager.Get();
        return a && a->ShowInterstial();
    };
    auto askB = [this] {
        auto* b = _networkB_manager.Get();
        return b && b->ShowInterstial();
    };
    AskInOrder(_interstitialPriority, askA, askB);
}

bool AdsManager::isRewardAdAvailable() const {
    // The priority does not matter here: showRewardAd falls back to the other network, so one
    // loaded video on either side is enough.
    if (auto* a = _networkA_manager.Get(); a && a->isNetworkA_RewardAdLoaded()) return true;
    if (auto* b = _networkB_manager.Get()) return b->isNetworkB_RewardAdLoaded();
    return false;
}

// An adapter may keep the callback until the video ends, so it holds a Ref and does nothing if
// this manager is gone by then.
std::shared_ptr<OnRewardedVideoCOMPLETE> AdsManager::NewRewardCallback() {
    engine::Ref<AdsManager> self(this);
    return std::make_shared<OnRewardedVideoCOMPLETE>([self] {
        if (AdsManager* m = self.Get()) m->OnReward_CompleteCallback();
    });
}

void AdsManager::showRewardAd() {
    auto askA = [this] {
        auto* a = _networkA_manager.Get();
        return a && a->ShowRewardBasedVideo(NewRewardCallback());
    };
    auto askB = [this] {
        auto* b = _networkB_manager.Get();
        return b && b->ShowRewardBasedVideo(NewRewardCallback());
    };
    AskInOrder(_rewardPriority, askA, askB);
}

// The function is read when the reward arrives, not when the video was requested, so a replacement
// set in between is the one called.
void AdsManager::OnReward_CompleteCallback() {
    if (onRewardCompletCallback) onRewardCompletCallback();
}
