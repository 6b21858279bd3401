#pragma once
// The single entry point through which screens ask for adverts. It holds no
// advert itself: it routes each request to the two network adapters in the
// order of a priority per advert kind, and relays "rewarded video watched to
// the end" back to the screen that asked. Requests return nothing: an advert is
// shown or nothing happens.
#include "engine/Component.h"
#include "engine/Current.h"
#include "engine/Handle.h"
#include "services/AdNetworks.h"

enum class AdsPriority : int { NetworkA = 0, NetworkB = 1 };

class AdsManager : public engine::Component {
public:
    static AdsManager* Inst() { return engine::Current<AdsManager>::Get(); }

    OnRewardedVideoCOMPLETE onRewardCompletCallback;
    engine::Ref<AdNetworkA> _networkA_manager;
    engine::Ref<AdNetworkB> _networkB_manager;
    AdsPriority _interstitialPriority = AdsPriority::NetworkA;
    AdsPriority _rewardPriority = AdsPriority::NetworkA;

    void NETWORKA_ShowBanner(BannerPosition _position);
    void NETWORKA_BannerVisibility(bool isVisible, bool destroy);
    void NETWORKB_BannerVisibility(bool isVisible, bool destroy);
    void showInterstitialAdOnly();
    void showInterstitialAd();
    bool isRewardAdAvailable() const;
    void showRewardAd();
    // A full-screen advert (interstitial or video) covers the game now: what
    // counts time against a player stands still meanwhile.
    bool FullScreenAdShowing() const;

    void Awake() override;
    void OnDestroy() override;

    // Reachability is a seam: tests and the desktop stand-in can say offline.
    std::function<bool()> reachability;

private:
    bool internetAvail() const;
    void OnReward_CompleteCallback();
    std::shared_ptr<OnRewardedVideoCOMPLETE> NewRewardCallback();
};
