#pragma once
// The local advert network: our own stand-in for the advert SDKs that cannot
// exist on the desktop. It serves house adverts (our own SVG creatives that
// promote the game itself) and behaves like a vendor network in the ways the
// game has to cope with: loads take a while and may find no advert or fail,
// shows may fail, a device without a network fails every load, and every event
// arrives on the network's own thread.
//
// Each advert is a slot: made for a format and a unit id, loaded, shown once,
// then used up (a new load makes it ready again). The two client surfaces in
// this folder (NetworkA.h, NetworkB.h) are thin layers over slots, shaped like
// the SDKs the adapters in services/ were written against.
//
// Threads. Every call below is made on the main thread. Slot events run on the
// network's thread, one at a time, in the order they became due; once
// Destroy(slot) returns, no event of that slot runs again. The network's clock
// is the engine's unscaled frame clock (Tick), so a headless run at any speed
// sees the same latencies.
//
// A full-screen advert that is on screen when its slot is destroyed stays
// there until it is closed, as a vendor's view does once it is up: the app let
// go of it, the person looking at it did not.
//
// Showing. A full-screen advert, and a banner strip, are drawn over everything
// by a root object of their own that stays last among the roots and takes all
// pointer input where it covers the screen. Nothing is heard: showing and
// closing play no sound.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <typeinfo>
#include <vector>

#include "engine/Handle.h"
#include "engine/MainThreadQueue.h"

namespace engine {
class Engine;
class Object;
}  // namespace engine

namespace engine::ads {

enum class AdFormat { Banner, Interstitial, Rewarded };
// Where a banner strip sits on the screen.
enum class BannerAnchor { Top, Bottom, TopLeft, TopRight, BottomLeft, BottomRight, Center };
// How a full-screen view ended: a rewarded video watched to its end, an
// interstitial closed once it could be, are Completed; a video closed early is Skipped.
enum class ViewEnd { Completed, Skipped };

// Everything a person or a test may want to try.
struct HouseAdSettings {
    float fillRate = 1.0f;           // chance (0..1) that a load finds an advert
    double loadLatency = 0.4;        // seconds from a load request to its answer
    std::string loadFailure;         // not empty: every load fails with this message
    std::string showFailure;         // not empty: every show fails with this message
    double videoLength = 15;         // seconds a rewarded video plays
    double closeDelay = 3;           // seconds before an interstitial can be closed
    double initLatency = 0.2;        // seconds an initialisation takes
    bool autoClose = false;          // headless: a shown advert closes itself after its wait
    bool autoWatchRewarded = false;  // with autoClose: a rewarded video plays to its end first
    uint64_t seed = 1;               // the fill draws (the game's own random source is never used)
    // Runs that must replay: a call that makes events due (a tick, a show, a
    // press) returns only once they have run on the network's thread, so what
    // they change is seen at the same frame however the threads are scheduled.
    bool lockstep = false;

    // Runs with nobody at the screen (--headless, the harness): shown adverts
    // close themselves after their wait; a rewarded video is closed early,
    // unrewarded; events run in lockstep with the frames, so a run replays.
    static HouseAdSettings Headless() {
        HouseAdSettings s;
        s.autoClose = true;
        s.lockstep = true;
        return s;
    }
};

// A slot's events; each runs on the network's thread.
struct AdEvents {
    std::function<void()> loaded;
    std::function<void(const std::string&)> failedToLoad;
    std::function<void()> opened;
    std::function<void(const std::string&)> failedToShow;
    std::function<void()> clicked;
    std::function<void(double amount, const std::string& type)> rewarded;
    std::function<void(ViewEnd)> closed;
};

// A load request as the network received it (for the logs and the tests).
struct RecordedRequest {
    AdFormat format;
    std::string unitId;
    std::vector<std::string> keywords;
    std::map<std::string, std::string> extras;
};

// What is on screen now.
struct ShownAdvert {
    bool showing = false;  // a full-screen advert is up
    AdFormat format = AdFormat::Interstitial;
    std::string unitId;
    double elapsed = 0;      // seconds since it opened
    double remaining = 0;    // a video: seconds left to play; an interstitial: until it can be closed
    bool canClose = false;   // the close control is there
    int visibleBanners = 0;  // banner strips drawn
};

class HouseAdDriver;

class HouseAdNetwork {
public:
    using SlotId = uint64_t;
    static constexpr const char* kRewardType = "coins";
    static constexpr double kRewardAmount = 1.0;
    static constexpr const char* kNoNetworkMessage = "Network error: the device has no internet connection";
    static constexpr const char* kNoFillMessage = "No fill: no advert is available for this unit";
    static constexpr const char* kBadUnitMessage = "Invalid request: the ad unit id is empty";

    HouseAdNetwork(Engine& engine, HouseAdSettings settings);
    ~HouseAdNetwork();
    HouseAdNetwork(const HouseAdNetwork&) = delete;
    HouseAdNetwork& operator=(const HouseAdNetwork&) = delete;

    // Makes the network of this engine (replacing one installed before).
    static HouseAdNetwork& Install(Engine& engine, HouseAdSettings settings = {});
    // The current engine's network, or null when none is installed.
    static HouseAdNetwork* Current();

    HouseAdSettings Settings() const;
    void SetSettings(const HouseAdSettings& settings);
    // Whether the device can reach a network; by default the platform's answer.
    void SetReachability(std::function<bool()> reachable);

    // --- Slots (main thread) -------------------------------------------------
    SlotId Create(AdFormat format, const std::string& unitId, AdEvents events);
    void Load(SlotId slot, RecordedRequest request);
    bool IsReady(SlotId slot) const;
    // Starts showing a ready slot: true when it opened (or its show failed,
    // which is reported as failedToShow); false when it was not ready.
    bool Show(SlotId slot);
    void SetBannerAnchor(SlotId slot, BannerAnchor anchor);
    void SetBannerVisible(SlotId slot, bool visible);  // a loaded banner displays itself unless hidden
    void Destroy(SlotId slot);
    // Runs `event` on the network's thread after `delay` seconds of its clock
    // (initialisation and other whole-network answers).
    void After(double delay, std::function<void()> event);

    // --- The advert on screen -----------------------------------------------
    ShownAdvert Shown() const;
    // As the player's close control: ignored while it cannot be closed yet.
    void PressClose();
    // As the player's tap on the creative.
    void PressCreative();
    // As the player's tap on a banner strip.
    void PressBanner(SlotId slot);

    // --- Plumbing -----------------------------------------------------------
    // Advances the clock; called each frame by the network's root object.
    void Tick(double seconds);
    // Blocks until every event that is due has run (tests).
    void WaitIdle();
    std::vector<RecordedRequest> Requests() const;
    // Slots of a format that exist now (made and not yet destroyed).
    int LiveSlots(AdFormat format) const;
    // Runs `fn` while no slot event runs: a listener going away.
    void WithoutEvents(const std::function<void()>& fn);
    const MainThreadQueuePtr& MainQueue() const { return m_mainQueue; }

    // State a client surface keeps with the network (network B's units and
    // listeners); made on first use, on the main thread, gone with the network.
    struct Attachment {
        virtual ~Attachment() = default;
    };
    template <class T>
    T& Attached() {
        auto& slot = m_attachments[&typeid(T)];
        if (!slot) slot = std::make_unique<T>();
        return static_cast<T&>(*slot);
    }

private:
    enum class State { Idle, Loading, Ready, Failed, Showing, Used };
    struct Slot {
        AdFormat format;
        std::string unitId;
        AdEvents events;
        State state = State::Idle;
        uint64_t loadTicket = 0;  // a newer load makes an older answer stale
        BannerAnchor anchor = BannerAnchor::Top;
        bool bannerVisible = true;
        int creative = 0;
        bool released = false;  // destroyed while on screen: gone once closed, heard by nobody
    };
    struct Timer {
        double due;
        uint64_t order;
        std::function<void()> event;
    };
    friend class HouseAdDriver;

    void Deliver(std::function<void()> event);  // to the network's thread, now
    bool StartShow(SlotId slot);
    // In lockstep, waits until every delivered event has run (main thread, no lock held).
    void Settle();
    void AfterLocked(double delay, std::function<void()> event);
    void RunThread();
    void LoadAnswered(SlotId slot, uint64_t ticket, bool filled, const std::string& failure);
    void CloseShown(ViewEnd end);
    void EnsureDriver();
    void DriverGone(HouseAdDriver* driver);
    // Event of `slot` on the network's thread, if the slot still lives.
    template <class Fn>
    void SlotEvent(SlotId slot, Fn fn);

    Engine& m_engine;
    MainThreadQueuePtr m_mainQueue;
    std::function<bool()> m_reachable;

    mutable std::mutex m_mutex;  // slots, timers, settings, the shown advert
    HouseAdSettings m_settings;
    std::map<SlotId, Slot> m_slots;
    // Counts every change of what the driver draws (a slot made, loaded, shown,
    // moved, hidden or gone): the driver builds its strips again only then.
    uint64_t m_revision = 0;
    SlotId m_nextSlot = 1;
    std::vector<Timer> m_timers;
    uint64_t m_timerOrder = 0;
    double m_clock = 0;
    std::mt19937_64 m_fill;
    std::vector<RecordedRequest> m_requests;
    int m_nextCreative = 0;

    // The full-screen advert up now (main thread).
    SlotId m_shownSlot = 0;
    double m_shownElapsed = 0;
    bool m_rewardGiven = false;

    // The network's thread.
    std::mutex m_deliveryMutex;  // held while a slot event runs
    std::mutex m_queueMutex;
    std::condition_variable m_queueChanged;
    std::deque<std::function<void()>> m_queue;
    bool m_busy = false;
    bool m_stop = false;
    std::thread m_thread;

    Ref<HouseAdDriver> m_driver;
    std::map<const std::type_info*, std::unique_ptr<Attachment>> m_attachments;
};

}  // namespace engine::ads
