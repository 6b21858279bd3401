#pragma once
// The client surface of advert network B, served by the house network. The
// network addresses every advert by its unit id: initialise once with a game
// id and a listener, load a unit with a load listener, ask whether it is
// ready, show it with a show listener; a banner has its own small set of calls.
// It is shaped like the SDK a phone build would bind here instead.
//
// Listeners are called on the network's thread. A listener that goes away
// calls Forget first: no call reaches it once that returns.
#include <functional>
#include <string>

#include "sdk/ads/HouseAdNetwork.h"

namespace engine::ads::networkb {

enum class InitializationError { Unknown, InternalError, InvalidArgument };
enum class LoadError { Unknown, InitializeFailed, Internal, InvalidArgument, NoFill, Timeout };
enum class ShowError {
    NotInitialized,
    NotReady,
    VideoPlayerError,
    InvalidArgument,
    NoConnection,
    AlreadyShowing,
    InternalError
};
enum class ShowCompletionState { Skipped, Completed, Unknown };
enum class BannerPosition { TopLeft, TopCenter, TopRight, BottomLeft, BottomCenter, BottomRight, Center };

const char* Name(InitializationError e);
const char* Name(LoadError e);
const char* Name(ShowError e);

class InitializationListener {
public:
    virtual ~InitializationListener() = default;
    virtual void OnInitializationComplete() = 0;
    virtual void OnInitializationFailed(InitializationError error, const std::string& message) = 0;
};

class LoadListener {
public:
    virtual ~LoadListener() = default;
    virtual void OnNetworkBAdLoaded(const std::string& adUnitId) = 0;
    virtual void OnNetworkBFailedToLoad(const std::string& adUnitId, LoadError error,
                                        const std::string& message) = 0;
};

class ShowListener {
public:
    virtual ~ShowListener() = default;
    virtual void OnNetworkBShowFailure(const std::string& adUnitId, ShowError error,
                                       const std::string& message) = 0;
    virtual void OnNetworkBShowStart(const std::string& adUnitId) = 0;
    virtual void OnNetworkBShowClick(const std::string& adUnitId) = 0;
    virtual void OnNetworkBShowComplete(const std::string& adUnitId, ShowCompletionState state) = 0;
};

struct BannerLoadOptions {
    std::function<void()> loadCallback;
    std::function<void(const std::string&)> errorCallback;
};

// The sample ids the network publishes for its test mode.
struct SampleIds {
    static constexpr const char* kGameId = "house-b-sample-game";
    static constexpr const char* kBanner = "house-b/sample/banner";
    static constexpr const char* kInterstitial = "house-b/sample/interstitial";
    static constexpr const char* kRewarded = "house-b/sample/rewarded";
};

class Advertisement {
public:
    static void Initialize(const std::string& gameId, bool testMode, bool enablePerPlacementLoad,
                           InitializationListener* listener);
    static bool IsInitialized();
    static bool IsTestMode();
    static void Load(const std::string& adUnitId, LoadListener* listener);
    static bool IsReady(const std::string& adUnitId);
    static void Show(const std::string& adUnitId, ShowListener* listener);
    // No call reaches `listener` once this returns.
    static void Forget(const void* listener);

    class Banner {
    public:
        static void SetPosition(BannerPosition position);
        static void Load(const std::string& adUnitId, BannerLoadOptions options);
        static void Show(const std::string& adUnitId);
        static void Show();  // the banner loaded last
        static void Hide(bool destroy = false);
        static bool IsLoaded();
    };
};

}  // namespace engine::ads::networkb
