/*
 * Serves an interface addressed by unit id on top of the house network's slots. The state lives in
 * one ClientB attached to the current network: Load and Show record the listener for a unit, and
 * the slot's events look that listener up when they fire. Initialize has to finish before loads
 * and shows go through; until then they are answered with a deferred failure. Forget marks a
 * listener's address so that lookups skip it, and passing the listener in again clears the mark.
 * The banner goes its own way, with one slot at a time and plain callbacks in place of listeners.
 */
#include "sdk/ads/NetworkB.h"

#include <spdlog/spdlog.h>

#include <atomic>
#include <cctype>
#include <map>
#include <mutex>
#include <set>

namespace engine::ads::networkb {

namespace {

constexpr const char* kNotInitialised = "Network B is not initialised";
constexpr const char* kNotReady = "The ad unit is not ready to show";

// What network B keeps per house network. The listener maps are written on
// the main thread and read by events on the network's thread: under `mutex`.
// `forgotten` is touched only while no event runs (WithoutEvents) or by events.
struct ClientB : HouseAdNetwork::Attachment {
    // Atomic because the delayed step of Initialize sets it on the network's thread while calls on
    // the main thread read it.
    std::atomic<bool> initialized{false};
    // Set when a valid Initialize is accepted and left set, so it also blocks a second call during
    // the start-up delay.
    bool initializing = false;
    bool testMode = false;
    // One slot per unit id, made by the first load after initialisation and used again by later
    // loads and shows.
    std::map<std::string, HouseAdNetwork::SlotId> units;  // main thread
    std::mutex mutex;
    std::map<std::string, LoadListener*> loadListeners;
    std::map<std::string, ShowListener*> showListeners;
    // Holds addresses only, which are compared and never dereferenced, so an entry may outlast its
    // listener.
    std::set<const void*> forgotten;
    // 0 means there is no banner. `bannerUnit` keeps its old value after a destroy, so test this
    // field first.
    HouseAdNetwork::SlotId banner = 0;
    std::string bannerUnit;
    BannerAnchor bannerAnchor = BannerAnchor::Top;

    // Returns null for a unit without a listener, a null listener or a forgotten one, so callers
    // need a single check. The lock ends on return, and the listener is then called without
    // `mutex` held.
    LoadListener* LoadFor(const std::string& unit) {
        std::lock_guard<std::mutex> lock(mutex);
        auto it = loadListeners.find(unit);
        return it == loadListeners.end() || forgotten.count(it->second) ? nullptr : it->second;
    }
    ShowListener* ShowFor(const std::string& unit) {
        std::lock_guard<std::mutex> lock(mutex);
        auto it = showListeners.find(unit);
        return it == showListeners.end() || forgotten.count(it->second) ? nullptr : it->second;
    }
};

HouseAdNetwork* Net(const char* what) {
    HouseAdNetwork* net = HouseAdNetwork::Current();
    if (!net) spdlog::warn("advert network B: no advert network is installed ({})", what);
    return net;
}

// A listener used again is no longer forgotten (a new object may live where an old one did).
void Remember(HouseAdNetwork& net, ClientB& b, const void* listener) {
    // The order is WithoutEvents first, then `mutex`. Events take `mutex` in LoadFor and ShowFor,
    // so waiting for events to stop while already holding it could deadlock.
    net.WithoutEvents([&] {
        std::lock_guard<std::mutex> lock(b.mutex);
        b.forgotten.erase(listener);
    });
}

// The network reports failures as text, so the kind is found by comparing the whole message with
// its known constants. Any other wording becomes Unknown, while the listener still receives the
// original message.
LoadError LoadErrorOf(const std::string& message) {
    if (message == HouseAdNetwork::kNoFillMessage) return LoadError::NoFill;
    if (message == HouseAdNetwork::kBadUnitMessage) return LoadError::InvalidArgument;
    if (message == HouseAdNetwork::kNoNetworkMessage) return LoadError::Internal;
    return LoadError::Unknown;
}

BannerAnchor AnchorOf(BannerPosition p) {
    switch (p) {
        case BannerPosition::TopLeft:
            return BannerAnchor::TopLeft;
        case BannerPosition::TopCenter:
            return BannerAnchor::Top;
        case BannerPosition::TopRight:
            return BannerAnchor::TopRight;
        case BannerPosition::BottomLeft:
            return BannerAnchor::BottomLeft;
        case BannerPosition::BottomCenter:
            return BannerAnchor::Bottom;
        case BannerPosition::BottomRight:
            return BannerAnchor::BottomRight;
        case BannerPosition::Center:
            return BannerAnchor::Center;
    }
    // Reached only by a value outside the enumeration, such as one cast from an integer.
    return BannerAnchor::Top;
}

// Finds the unit's slot or creates it with its events. `format` counts only on creation; a later
// call returns the stored slot whatever format it passes.
HouseAdNetwork::SlotId UnitSlot(HouseAdNetwork& net, ClientB& b, const std::string& unit, AdFormat format) {
    auto it = b.units.find(unit);
    if (it != b.units.end()) return it->second;
    ClientB* state = &b;
    AdEvents e;
    // The events capture the unit id and look the listener up each time. Capturing the listener
    // itself would tie the slot to the first one, though a later Load or Show may name another.
    e.loaded = [state, unit] {
        if (LoadListener* l = state->LoadFor(unit)) l->OnNetworkBAdLoaded(unit);
    };
    e.failedToLoad = [state, unit](const std::string& m) {
        if (LoadListener* l = state->LoadFor(unit)) l->OnNetworkBFailedToLoad(unit, LoadErrorOf(m), m);
    };
    e.opened = [state, unit] {
        if (ShowListener* l = state->ShowFor(unit)) l->OnNetworkBShowStart(unit);
    };
    e.clicked = [state, unit] {
        if (ShowListener* l = state->ShowFor(unit)) l->OnNetworkBShowClick(unit);
    };
    e.failedToShow = [state, unit](const std::string& m) {
        if (ShowListener* l = state->ShowFor(unit))
            l->OnNetworkBShowFailure(unit, ShowError::VideoPlayerError, m);
    };
    // Only ViewEnd::Completed counts as completed; every other end is reported as Skipped.
    e.closed = [state, unit](ViewEnd end) {
        if (ShowListener* l = state->ShowFor(unit))
            l->OnNetworkBShowComplete(unit, end == ViewEnd::Completed ? ShowCompletionState::Completed
                                                                      : ShowCompletionState::Skipped);
    };
    HouseAdNetwork::SlotId id = net.Create(format, unit, std::move(e));
    b.units[unit] = id;
    return id;
}

// Units named like rewarded ones play as videos; every other unit as an interstitial.
AdFormat FormatOf(const std::string& unit) {
    std::string lower;
    // The cast to unsigned char is needed because std::tolower is undefined for negative values,
    // which a plain char may hold. For example, "My_Rewarded_1" becomes "my_rewarded_1" and is
    // Rewarded, while "house-b/sample/interstitial" is Interstitial.
    for (char c : unit) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower.find("rewarded") != std::string::npos ? AdFormat::Rewarded : AdFormat::Interstitial;
}

}  // namespace

// The Name functions return string literals, which the caller must not free and may keep for the
// whole run.
const char* Name(InitializationError e) {
    switch (e) {
        case InitializationError::Unknown:
            return "UNKNOWN";
        case InitializationError::InternalError:
            return "INTERNAL_ERROR";
        case InitializationError::InvalidArgument:
            return "INVALID_ARGUMENT";
    }
    return "UNKNOWN";
}

const char* Name(LoadError e) {
    switch (e) {
        case LoadError::Unknown:
            return "UNKNOWN";
        case LoadError::InitializeFailed:
            return "INITIALIZE_FAILED";
        case LoadError::Internal:
            return "INTERNAL_ERROR";
        case LoadError::InvalidArgument:
            return "INVALID_ARGUMENT";
        case LoadError::NoFill:
            return "NO_FILL";
        case LoadError::Timeout:
            return "TIMEOUT";
    }
    return "UNKNOWN";
}

const char* Name(ShowError e) {
    switch (e) {
        case ShowError::NotInitialized:
            return "NOT_INITIALIZED";
        case ShowError::NotReady:
            return "NOT_READY";
        case ShowError::VideoPlayerError:
            return "VIDEO_PLAYER_ERROR";
        case ShowError::InvalidArgument:
            return "INVALID_ARGUMENT";
        case ShowError::NoConnection:
            return "NO_CONNECTION";
        case ShowError::AlreadyShowing:
            return "ALREADY_SHOWING";
        case ShowError::InternalError:
            return "INTERNAL_ERROR";
    }
    return "UNKNOWN";
}

void Advertisement::Initialize(const std::string& gameId, bool testMode, bool,
                               InitializationListener* listener) {
    HouseAdNetwork* net = Net("Initialize");
    if (!net) return;
    ClientB& b = net->Attached<ClientB>();
    // A repeated call is ignored entirely: its listener is not called and its test mode is not
    // stored.
    if (b.initialized || b.initializing) return;  // once per run
    Remember(*net, b, listener);
    b.testMode = testMode;
    ClientB* state = &b;
    // Evaluated when the delayed step runs, not now, so a listener forgotten during the delay is
    // not called. It also covers a null listener.
    auto alive = [state, listener] {
        std::lock_guard<std::mutex> lock(state->mutex);
        return listener && !state->forgotten.count(listener);
    };
    // `initializing` is still false here, so a call with an empty id can be followed by another
    // with a valid one.
    if (gameId.empty()) {
        net->After(0, [alive, listener] {
            if (alive())
                listener->OnInitializationFailed(InitializationError::InvalidArgument,
                                                 "The game id is empty");
        });
        return;
    }
    b.initializing = true;
    net->After(net->Settings().initLatency, [state, alive, listener] {
        // Set before the listener is called, so that a Load made after OnInitializationComplete is
        // accepted.
        state->initialized = true;
        if (alive()) listener->OnInitializationComplete();
    });
}

bool Advertisement::IsInitialized() {
    HouseAdNetwork* net = HouseAdNetwork::Current();
    return net && net->Attached<ClientB>().initialized;
}

bool Advertisement::IsTestMode() {
    HouseAdNetwork* net = HouseAdNetwork::Current();
    return net && net->Attached<ClientB>().testMode;
}

void Advertisement::Load(const std::string& adUnitId, LoadListener* listener) {
    HouseAdNetwork* net = Net("Load");
    if (!net) return;
    ClientB& b = net->Attached<ClientB>();
    Remember(*net, b, listener);
    {
        std::lock_guard<std::mutex> lock(b.mutex);
        // Recorded before anything can fail or load, because both outcomes find the listener
        // through this map. A newer listener for the same unit replaces the older one.
        b.loadListeners[adUnitId] = listener;
    }
    if (!b.initialized) {
        ClientB* state = &b;
        // Deferred with After, so the failure comes as a later event, as real results do, and not
        // from inside Load.
        net->After(0, [state, adUnitId] {
            if (LoadListener* l = state->LoadFor(adUnitId))
                l->OnNetworkBFailedToLoad(adUnitId, LoadError::InitializeFailed, kNotInitialised);
        });
        return;
    }
    net->Load(UnitSlot(*net, b, adUnitId, FormatOf(adUnitId)), RecordedRequest{});
}

bool Advertisement::IsReady(const std::string& adUnitId) {
    HouseAdNetwork* net = HouseAdNetwork::Current();
    if (!net) return false;
    ClientB& b = net->Attached<ClientB>();
    // Looks in `units` directly and not through UnitSlot, so that asking about an unknown unit
    // does not create a slot.
    auto it = b.units.find(adUnitId);
    return b.initialized && it != b.units.end() && net->IsReady(it->second);
}

void Advertisement::Show(const std::string& adUnitId, ShowListener* listener) {
    HouseAdNetwork* net = Net("Show");
    if (!net) return;
    ClientB& b = net->Attached<ClientB>();
    Remember(*net, b, listener);
    {
        std::lock_guard<std::mutex> lock(b.mutex);
        // Stored before net->Show, so that the opened event finds this listener.
        b.showListeners[adUnitId] = listener;
    }
    ClientB* state = &b;
    // `message` is kept as a bare pointer until the delayed step runs, so pass only strings that
    // last that long, as the two constants do.
    auto fail = [net, state, adUnitId](ShowError error, const char* message) {
        net->After(0, [state, adUnitId, error, message] {
            if (ShowListener* l = state->ShowFor(adUnitId))
                l->OnNetworkBShowFailure(adUnitId, error, message);
        });
    };
    if (!b.initialized) return fail(ShowError::NotInitialized, kNotInitialised);
    auto it = b.units.find(adUnitId);
    // A unit that was never loaded and a slot that refuses to show are both reported as NotReady.
    if (it == b.units.end() || !net->Show(it->second)) fail(ShowError::NotReady, kNotReady);
}

// Matches by exact address, so pass the same pointer value that was registered. An object deriving
// from several listener interfaces can have a different address for each.
void Advertisement::Forget(const void* listener) {
    HouseAdNetwork* net = HouseAdNetwork::Current();
    if (!net || !listener) return;
    ClientB& b = net->Attached<ClientB>();
    net->WithoutEvents([&] {
        std::lock_guard<std::mutex> lock(b.mutex);
        b.forgotten.insert(listener);
    });
}

void Advertisement::Banner::SetPosition(BannerPosition position) {
    HouseAdNetwork* net = Net("Banner.SetPosition");
    if (!net) return;
    ClientB& b = net->Attached<ClientB>();
    // Kept even without a banner, as the next Banner::Load applies it to the one it creates.
    b.bannerAnchor = AnchorOf(position);
    if (b.banner) net->SetBannerAnchor(b.banner, b.bannerAnchor);
}

void Advertisement::Banner::Load(const std::string& adUnitId, BannerLoadOptions options) {
    HouseAdNetwork* net = Net("Banner.Load");
    if (!net) return;
    ClientB& b = net->Attached<ClientB>();
    // The old banner goes even if this load then fails for lack of initialisation, so one slot at
    // most is held.
    if (b.banner) net->Destroy(b.banner);
    b.banner = 0;
    if (!b.initialized) {
        net->After(0, [options] {
            if (options.errorCallback) options.errorCallback(kNotInitialised);
        });
        return;
    }
    AdEvents e;
    // These callbacks go straight to the slot, so Forget has no effect on them; destroying the
    // banner is what ends them.
    e.loaded = options.loadCallback;
    e.failedToLoad = options.errorCallback;
    b.banner = net->Create(AdFormat::Banner, adUnitId, std::move(e));
    b.bannerUnit = adUnitId;
    net->SetBannerAnchor(b.banner, b.bannerAnchor);
    net->SetBannerVisible(b.banner, false);  // this network's banner waits for a Show
    net->Load(b.banner, RecordedRequest{});
}

void Advertisement::Banner::Show(const std::string& adUnitId) {
    HouseAdNetwork* net = Net("Banner.Show");
    if (!net) return;
    ClientB& b = net->Attached<ClientB>();
    // Does nothing when another unit's banner is the current one.
    if (b.banner && b.bannerUnit == adUnitId) net->SetBannerVisible(b.banner, true);
}

void Advertisement::Banner::Show() {
    HouseAdNetwork* net = Net("Banner.Show");
    if (!net) return;
    ClientB& b = net->Attached<ClientB>();
    if (b.banner) net->SetBannerVisible(b.banner, true);
}

void Advertisement::Banner::Hide(bool destroy) {
    HouseAdNetwork* net = Net("Banner.Hide");
    if (!net) return;
    ClientB& b = net->Attached<ClientB>();
    if (!b.banner) return;
    net->SetBannerVisible(b.banner, false);
    // Without `destroy` the slot stays and Show can bring the banner back; with it, a new Load is
    // needed first.
    if (destroy) {
        net->Destroy(b.banner);
        b.banner = 0;
    }
}

bool Advertisement::Banner::IsLoaded() {
    HouseAdNetwork* net = HouseAdNetwork::Current();
    if (!net) return false;
    ClientB& b = net->Attached<ClientB>();
    return b.banner && net->IsReady(b.banner);
}

}  // namespace engine::ads::networkb
