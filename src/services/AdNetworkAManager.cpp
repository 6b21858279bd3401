/*
 * Keeps two interstitials and a rewarded video loaded ahead of use, and makes a banner on request.
 * Start must run first: it sets the queue and the unit ids that the requests rely on. The adverts
 * report on the network's thread, so a close posts the next request to the main queue instead of
 * making it there. A reward travels through two flags, rewardFinish and rewardClose, which Update
 * consumes before it runs the caller's callback.
 */
#include "services/AdNetworkAManager.h"

#include <spdlog/spdlog.h>

#include <sstream>

#include "engine/Engine.h"

namespace na = engine::ads::networka;

namespace {
na::AdPosition ToNetwork(BannerPosition p) {
    switch (p) {
        case BannerPosition::Top:
            return na::AdPosition::Top;
        case BannerPosition::Bottom:
            return na::AdPosition::Bottom;
        case BannerPosition::TopLeft:
            return na::AdPosition::TopLeft;
        case BannerPosition::TopRight:
            return na::AdPosition::TopRight;
        case BannerPosition::BottomLeft:
            return na::AdPosition::BottomLeft;
        case BannerPosition::BottomRight:
            return na::AdPosition::BottomRight;
        case BannerPosition::Center:
            return na::AdPosition::Center;
    }
    // Reached only by a value outside the enumerators; the switch has no default, so a compiler
    // can warn when a new position is left out.
    return na::AdPosition::Top;
}

// A double in its shortest plain text form: 1 -> "1", 2.5 -> "2.5".
std::string DoubleText(double v) {
    std::ostringstream out;
    // Default formatting keeps six significant digits, so 1234.567 becomes "1234.57". The text is
    // used only in a log line.
    out << v;
    return out.str();
}
}  // namespace

void AdNetworkAManager::Start() {
    // m_self and m_mainQueue are set before any advert exists, because a close event reaches the
    // main thread through them.
    m_self.Reset(this);
    m_mainQueue = GetObject().GetEngine().MainQueue();
    ChooseUnitIds();
    na::Initialize([] {});
    // Not waiting for the initialisation: the network queues the loads itself.
    RequestNetworkAInterstitial();
    RequestNetworkAInterstitialOnly();
    RequestNetworkARewardVideo();
}

void AdNetworkAManager::ChooseUnitIds() {
    using Ids = na::SampleUnitIds;
    // Any platform other than IPhone takes the Android ids. isTesting has to be settled before
    // Start, as the ids are chosen once, while CreateAdRequest reads the flag again for each
    // request.
    if (platform == engine::PlatformKind::IPhone) {
        bannerUnitId = isTesting ? Ids::kIosBanner : IOS_bannerid;
        interstialUnitId = isTesting ? Ids::kIosInterstitial : IOS_interstialid;
        // There is no iOS setting for the second unit: it serves from the main unit's id.
        interstialUnitIdOnly = interstialUnitId;
        rewardUnitId = isTesting ? Ids::kIosRewarded : IOS_rewadid;
    } else {
        bannerUnitId = isTesting ? Ids::kAndroidBanner : AN_bannerid;
        interstialUnitId = isTesting ? Ids::kAndroidInterstitial : AN_interstialid;
        // In testing, both Android interstitials use the same sample id but remain two separate
        // adverts, each with its own load.
        interstialUnitIdOnly = isTesting ? Ids::kAndroidInterstitial : AN_interstialidOnly;
        rewardUnitId = isTesting ? Ids::kAndroidRewarded : AN_rewadid;
    }
}

void AdNetworkAManager::OnDestroy() {
    // Destroying the adverts ends their events before this object goes.
    _bannerView.reset();
    _interstitial.reset();
    _interstitialOnly.reset();
    _rewardedAd.reset();
}

na::AdRequest AdNetworkAManager::CreateAdRequest() const {
    na::AdRequest request;
    if (isTesting) request.AddKeyword(kTestKeyword).AddExtra(kTestExtraKey, kTestExtraValue);
    return request;
}

void AdNetworkAManager::OnMainThread(void (AdNetworkAManager::*work)()) {
    if (!m_mainQueue) return;
    // The task holds a Ref instead of `this`, and resolves it only when it runs, so work still
    // queued after the object has gone does nothing. Posting also matters because the request
    // destroys the very advert whose close event is being handled.
    engine::Ref<AdNetworkAManager> self = m_self;
    m_mainQueue->Post([self, work] {
        if (AdNetworkAManager* a = self.Get()) (a->*work)();
    });
}

// --- Requests ---------------------------------------------------------------------------

void AdNetworkAManager::ShowBanner(BannerPosition _position) {
    RequestBanner(_position);
}

void AdNetworkAManager::RequestBanner(BannerPosition _pos) {
    _bannerView.reset();  // destroys the banner on screen before the next is made
    _bannerView = std::make_unique<na::BannerView>(bannerUnitId, na::AdSize::Banner, ToNetwork(_pos));
    // The handlers are attached before LoadAd, so that no event of the load can come before its
    // handler is there.
    _bannerView->OnAdLoaded = [this] { HandleAdLoaded(); };
    _bannerView->OnAdFailedToLoad = [this](const na::AdError& e) { HandleAdFailedToLoad(e); };
    _bannerView->OnAdOpening = [this] { HandleAdOpened(); };
    _bannerView->OnAdClosed = [this] { HandleAdClosed(); };
    _bannerView->LoadAd(CreateAdRequest());
}

void AdNetworkAManager::BannerVisibility(bool isVisible) {
    // With no banner the call has no effect and is not remembered for the next one.
    if (!_bannerView) return;
    if (isVisible)
        _bannerView->Show();
    else
        _bannerView->Hide();
}

void AdNetworkAManager::Destroybanner() {
    _bannerView.reset();
}

void AdNetworkAManager::RequestNetworkAInterstitial() {
    // Drops the current advert whatever its state, so a loaded one that was not shown is lost and
    // loaded anew.
    _interstitial.reset();
    _interstitial = std::make_unique<na::InterstitialAd>(interstialUnitId);
    _interstitial->OnAdLoaded = [this] { HandleInterstitialLoaded(); };
    _interstitial->OnAdFailedToLoad = [this](const na::AdError& e) { HandleInterstitialFailedToLoad(e); };
    _interstitial->OnAdOpening = [this] { HandleInterstitialOpened(); };
    _interstitial->OnAdClosed = [this] { HandleInterstitialClosed(); };
    _interstitial->LoadAd(CreateAdRequest());
}

void AdNetworkAManager::RequestNetworkAInterstitialOnly() {
    _interstitialOnly.reset();
    _interstitialOnly = std::make_unique<na::InterstitialAd>(interstialUnitIdOnly);
    _interstitialOnly->OnAdLoaded = [this] { HandleInterstitialLoaded(); };
    _interstitialOnly->OnAdFailedToLoad = [this](const na::AdError& e) { HandleInterstitialFailedToLoad(e); };
    _interstitialOnly->OnAdOpening = [this] { HandleInterstitialOpened(); };
    // Only the close has a handler of its own, so that the advert that was closed is the one
    // reloaded. The other events share the first interstitial's handlers, and the log does not
    // tell the two apart.
    _interstitialOnly->OnAdClosed = [this] { HandleInterstitialOnlyClosed(); };
    _interstitialOnly->LoadAd(CreateAdRequest());
}

void AdNetworkAManager::RequestNetworkARewardVideo() {
    // The video before is replaced; it is over (closed) or was never shown.
    _rewardedAd = std::make_unique<na::RewardedAd>(rewardUnitId);
    _rewardedAd->OnAdLoaded = [this] { HandleRewardedAdLoaded(); };
    _rewardedAd->OnAdFailedToLoad = [this](const na::AdError& e) { HandleRewardedAdFailedToLoad(e); };
    _rewardedAd->OnAdOpening = [this] { HandleRewardedAdOpening(); };
    _rewardedAd->OnAdFailedToShow = [this](const na::AdError& e) { HandleRewardedAdFailedToShow(e); };
    _rewardedAd->OnUserEarnedReward = [this](const na::Reward& r) { HandleUserEarnedReward(r); };
    _rewardedAd->OnAdClosed = [this] { HandleRewardedAdClosed(); };
    _rewardedAd->LoadAd(CreateAdRequest());
}

// --- Shows ----------------------------------------------------------------------------

bool AdNetworkAManager::ShowInterstial() {
    // False means that nothing was shown and a new load has begun. A load still under way is
    // thrown away and restarted, so calling this in quick succession keeps putting the advert off.
    if (_interstitial && _interstitial->IsLoaded()) {
        _interstitial->Show();
        return true;
    }
    RequestNetworkAInterstitial();
    return false;
}

bool AdNetworkAManager::ShowInterstialOnly() {
    // Same rule as ShowInterstial, applied to the second advert; neither call touches the other's
    // load.
    if (_interstitialOnly && _interstitialOnly->IsLoaded()) {
        _interstitialOnly->Show();
        return true;
    }
    RequestNetworkAInterstitialOnly();
    return false;
}

bool AdNetworkAManager::ShowRewardBasedVideo(std::shared_ptr<OnRewardedVideoCOMPLETE> callback) {
    if (!isNetworkA_RewardAdLoaded()) {
        RequestNetworkARewardVideo();
        return false;
    }
    // Stored before Show, so it is in place for whatever events the show brings. When no video is
    // ready the function has already returned, and the callback passed in is not kept.
    onRewardCompletCallback = std::move(callback);
    _rewardedAd->Show();
    return true;
}

bool AdNetworkAManager::isNetworkA_RewardAdLoaded() const {
    return _rewardedAd && _rewardedAd->IsLoaded();
}

// --- Reward delivery ---------------------------------------------------------------------

void AdNetworkAManager::Update() {
    // The close is taken in one step, so a close that arrives from the network's
    // thread while this runs is seen in the next frame, never lost.
    const bool closed = rewardClose.exchange(false);
    // The callback needs both flags. Without a close, the && leaves rewardFinish alone: a reward
    // earned in frame 10 with the close in frame 40 pays once, in frame 40. A close with no reward
    // is consumed and pays nothing.
    if (closed && rewardFinish.exchange(false))
        if (onRewardCompletCallback && *onRewardCompletCallback) (*onRewardCompletCallback)();
}

// --- Network events (the network's thread) ----------------------------------------------

void AdNetworkAManager::HandleAdLoaded() {
    spdlog::debug("HandleAdLoaded event received");
}
void AdNetworkAManager::HandleAdFailedToLoad(const na::AdError& error) {
    spdlog::debug("HandleFailedToReceiveAd event received with message: {}", error.GetMessage());
}
void AdNetworkAManager::HandleAdOpened() {
    spdlog::debug("HandleAdOpened event received");
}
void AdNetworkAManager::HandleAdClosed() {
    spdlog::debug("HandleAdClosed event received");
}
void AdNetworkAManager::HandleInterstitialLoaded() {
    spdlog::debug("HandleInterstitialLoaded event received");
}
void AdNetworkAManager::HandleInterstitialFailedToLoad(const na::AdError& error) {
    // A failed load is only logged. The next ShowInterstial or ShowInterstialOnly that finds its
    // advert not loaded requests another.
    spdlog::debug("HandleInterstitialFailedToLoad event received with message: {}", error.GetMessage());
}
void AdNetworkAManager::HandleInterstitialOpened() {
    spdlog::debug("HandleInterstitialOpened event received");
}
void AdNetworkAManager::HandleInterstitialClosed() {
    spdlog::debug("HandleInterstitialClosed event received");
    // Loads the next interstitial as soon as this one is closed, so it can be ready for the next
    // show.
    OnMainThread(&AdNetworkAManager::RequestNetworkAInterstitial);
}
void AdNetworkAManager::HandleInterstitialOnlyClosed() {
    spdlog::debug("HandleInterstitialClosed event received");
    OnMainThread(&AdNetworkAManager::RequestNetworkAInterstitialOnly);
}
void AdNetworkAManager::HandleRewardedAdLoaded() {
    spdlog::debug("HandleRewardedAdLoaded event received");
}
void AdNetworkAManager::HandleRewardedAdFailedToLoad(const na::AdError& error) {
    spdlog::debug("HandleRewardedAdFailedToLoad event received with message: {}", error.GetMessage());
}
void AdNetworkAManager::HandleRewardedAdOpening() {
    spdlog::debug("HandleRewardedAdOpening event received");
}
void AdNetworkAManager::HandleRewardedAdFailedToShow(const na::AdError& error) {
    spdlog::debug("HandleRewardedAdFailedToShow event received with message: {}", error.GetMessage());
}
void AdNetworkAManager::HandleRewardedAdClosed() {
    // Only raises the flag; the callback is left to Update, away from the network's thread. The
    // reload posted below replaces the advert but not onRewardCompletCallback, so a reward still
    // to be paid is not lost.
    rewardClose = true;
    spdlog::debug("HandleRewardedAdClosed event received");
    OnMainThread(&AdNetworkAManager::RequestNetworkARewardVideo);
}
void AdNetworkAManager::HandleUserEarnedReward(const na::Reward& reward) {
    // The amount and type are only logged. The callback takes no arguments, so what the player
    // receives is up to whoever supplied it.
    rewardFinish = true;
    spdlog::debug("HandleRewardedAdRewarded event received for {} {}", DoubleText(reward.amount),
                  reward.type);
}
