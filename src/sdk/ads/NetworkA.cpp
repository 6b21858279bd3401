/*
 * Adapts banner, interstitial and rewarded advert objects to slots of the house network. Each
 * object takes the current network at construction, fills in event handlers that forward to its
 * public callbacks, and passes loads and shows on by slot id. A slot of 0 means none has been
 * made, and a null network means none was installed or the object was destroyed. Handlers test the
 * callbacks when an event arrives, so a callback left unset is skipped.
 */
#include "sdk/ads/NetworkA.h"

#include <spdlog/spdlog.h>

namespace engine::ads::networka {

namespace {
constexpr const char* kNoNetworkInstalled = "no advert network is installed";
}

void Initialize(std::function<void()> onComplete) {
    HouseAdNetwork* net = HouseAdNetwork::Current();
    // Without a network the warning is all that happens: onComplete is not run.
    if (!net) {
        spdlog::warn("advert network A: {}", kNoNetworkInstalled);
        return;
    }
    net->After(net->Settings().initLatency, [onComplete = std::move(onComplete)] {
        if (onComplete) onComplete();
    });
}

AdRequest& AdRequest::AddKeyword(const std::string& keyword) {
    m_keywords.push_back(keyword);
    return *this;
}

AdRequest& AdRequest::AddExtra(const std::string& key, const std::string& value) {
    m_extras[key] = value;
    return *this;
}

AdObject::AdObject(AdFormat format, const std::string& unitId) : m_format(format), m_unitId(unitId) {
    m_network = HouseAdNetwork::Current();
}

AdObject::~AdObject() {
    Destroy();
}

// Clearing both fields makes a second call do nothing, which matters because each subclass
// destructor calls this and ~AdObject then calls it again.
void AdObject::Destroy() {
    if (m_network && m_slot) m_network->Destroy(m_slot);
    m_slot = 0;
    m_network = nullptr;
}

void AdObject::Load(const AdRequest& request) {
    if (!m_network) {
        // No network to ask: answer at once on this thread, as a failed load.
        if (m_events.failedToLoad) m_events.failedToLoad(kNoNetworkInstalled);
        return;
    }
    // An interstitial or rewarded advert gets its slot on its first load and keeps it for later
    // ones. A banner with a network already has one from its constructor.
    if (!m_slot) m_slot = m_network->Create(m_format, m_unitId, m_events);
    RecordedRequest r;
    r.keywords = request.Keywords();
    r.extras = request.Extras();
    m_network->Load(m_slot, std::move(r));
}

BannerView::BannerView(const std::string& unitId, AdSize, AdPosition position)
    : AdObject(AdFormat::Banner, unitId) {
    // The handlers capture a raw `this`, so the slot has to be destroyed while the callback
    // members still exist.
    Events().loaded = [this] {
        if (OnAdLoaded) OnAdLoaded();
    };
    Events().failedToLoad = [this](const std::string& m) {
        if (OnAdFailedToLoad) OnAdFailedToLoad(AdError{m});
    };
    Events().opened = [this] {
        if (OnAdOpening) OnAdOpening();
    };
    Events().closed = [this](ViewEnd) {
        if (OnAdClosed) OnAdClosed();
    };
    // SetBannerAnchor needs a slot id, so the slot is made here and not on the first load. The
    // handlers above must be filled in before Create receives them.
    if (m_network) {
        m_slot = m_network->Create(AdFormat::Banner, unitId, Events());
        m_network->SetBannerAnchor(m_slot, position);
    }
}

void BannerView::LoadAd(const AdRequest& request) {
    Load(request);
}
void BannerView::Show() {
    if (m_network) m_network->SetBannerVisible(m_slot, true);
}
void BannerView::Hide() {
    if (m_network) m_network->SetBannerVisible(m_slot, false);
}

InterstitialAd::InterstitialAd(const std::string& unitId) : AdObject(AdFormat::Interstitial, unitId) {
    Events().loaded = [this] {
        if (OnAdLoaded) OnAdLoaded();
    };
    Events().failedToLoad = [this](const std::string& m) {
        if (OnAdFailedToLoad) OnAdFailedToLoad(AdError{m});
    };
    Events().opened = [this] {
        if (OnAdOpening) OnAdOpening();
    };
    Events().closed = [this](ViewEnd) {
        if (OnAdClosed) OnAdClosed();
    };
}

void InterstitialAd::LoadAd(const AdRequest& request) {
    Load(request);
}
bool InterstitialAd::IsLoaded() const {
    // False before the first load, as the slot is still 0.
    return m_network && m_slot && m_network->IsReady(m_slot);
}
void InterstitialAd::Show() {
    if (m_network && m_slot) m_network->Show(m_slot);
}

RewardedAd::RewardedAd(const std::string& unitId) : AdObject(AdFormat::Rewarded, unitId) {
    Events().loaded = [this] {
        if (OnAdLoaded) OnAdLoaded();
    };
    Events().failedToLoad = [this](const std::string& m) {
        if (OnAdFailedToLoad) OnAdFailedToLoad(AdError{m});
    };
    Events().opened = [this] {
        if (OnAdOpening) OnAdOpening();
    };
    Events().failedToShow = [this](const std::string& m) {
        if (OnAdFailedToShow) OnAdFailedToShow(AdError{m});
    };
    // A reward has its own event. The closed handler drops its ViewEnd, so OnAdClosed alone does
    // not tell whether the view was completed.
    Events().rewarded = [this](double amount, const std::string& type) {
        if (OnUserEarnedReward) OnUserEarnedReward(Reward{amount, type});
    };
    Events().closed = [this](ViewEnd) {
        if (OnAdClosed) OnAdClosed();
    };
}

void RewardedAd::LoadAd(const AdRequest& request) {
    Load(request);
}
bool RewardedAd::IsLoaded() const {
    return m_network && m_slot && m_network->IsReady(m_slot);
}
void RewardedAd::Show() {
    if (m_network && m_slot) m_network->Show(m_slot);
}

}  // namespace engine::ads::networka
