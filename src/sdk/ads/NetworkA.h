#pragma once
// The client surface of advert network A, served by the house network: an
// initialisation with a completion callback, requests with keywords and
// extras, banner views, interstitials and rewarded videos with their events.
// It is shaped like the SDK a phone build would bind here instead.
//
// Events (the std::function members) run on the network's thread. Subscribe
// before loading. Destroying an advert object, or calling Destroy(), ends its
// events: none runs once that returns.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "sdk/ads/HouseAdNetwork.h"

namespace engine::ads::networka {

// The unit ids the network publishes for trying it out; they always serve
// test adverts.
struct SampleUnitIds {
    static constexpr const char* kAndroidBanner = "house-a/sample/android/banner";
    static constexpr const char* kAndroidInterstitial = "house-a/sample/android/interstitial";
    static constexpr const char* kAndroidRewarded = "house-a/sample/android/rewarded";
    static constexpr const char* kIosBanner = "house-a/sample/ios/banner";
    static constexpr const char* kIosInterstitial = "house-a/sample/ios/interstitial";
    static constexpr const char* kIosRewarded = "house-a/sample/ios/rewarded";
};

// Starts the network; `onComplete` runs on the network's thread once it is ready.
void Initialize(std::function<void()> onComplete);

class AdRequest {
public:
    AdRequest& AddKeyword(const std::string& keyword);
    AdRequest& AddExtra(const std::string& key, const std::string& value);
    const std::vector<std::string>& Keywords() const { return m_keywords; }
    const std::map<std::string, std::string>& Extras() const { return m_extras; }

private:
    std::vector<std::string> m_keywords;
    std::map<std::string, std::string> m_extras;
};

struct AdError {
    std::string message;
    const std::string& GetMessage() const { return message; }
};

struct Reward {
    double amount = 0;
    std::string type;
};

enum class AdSize { Banner };  // the standard phone banner, 320x50
using AdPosition = BannerAnchor;

// One advert of the house network, made for a format and a unit id.
class AdObject {
public:
    AdObject(const AdObject&) = delete;
    AdObject& operator=(const AdObject&) = delete;
    void Destroy();

protected:
    AdObject(AdFormat format, const std::string& unitId);
    ~AdObject();
    void Load(const AdRequest& request);
    AdEvents& Events() { return m_events; }
    HouseAdNetwork* m_network = nullptr;
    HouseAdNetwork::SlotId m_slot = 0;

private:
    AdEvents m_events;  // forwards to the subclass's members
    AdFormat m_format;
    std::string m_unitId;
};

// Loads, then displays itself at its position; hidden and shown again on request.
class BannerView : public AdObject {
public:
    BannerView(const std::string& unitId, AdSize size, AdPosition position);
    ~BannerView() { Destroy(); }  // before the members the events call go
    std::function<void()> OnAdLoaded;
    std::function<void(const AdError&)> OnAdFailedToLoad;
    std::function<void()> OnAdOpening;
    std::function<void()> OnAdClosed;
    void LoadAd(const AdRequest& request);
    void Show();
    void Hide();
};

class InterstitialAd : public AdObject {
public:
    explicit InterstitialAd(const std::string& unitId);
    ~InterstitialAd() { Destroy(); }
    std::function<void()> OnAdLoaded;
    std::function<void(const AdError&)> OnAdFailedToLoad;
    std::function<void()> OnAdOpening;
    std::function<void()> OnAdClosed;
    void LoadAd(const AdRequest& request);
    bool IsLoaded() const;
    void Show();
};

class RewardedAd : public AdObject {
public:
    explicit RewardedAd(const std::string& unitId);
    ~RewardedAd() { Destroy(); }
    std::function<void()> OnAdLoaded;
    std::function<void(const AdError&)> OnAdFailedToLoad;
    std::function<void()> OnAdOpening;
    std::function<void(const AdError&)> OnAdFailedToShow;
    std::function<void(const Reward&)> OnUserEarnedReward;
    std::function<void()> OnAdClosed;
    void LoadAd(const AdRequest& request);
    bool IsLoaded() const;
    void Show();
};

}  // namespace engine::ads::networka
