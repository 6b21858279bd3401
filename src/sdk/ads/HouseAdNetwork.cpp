/*
 * Turns calls on advert slots into state changes at once and listener events later. Load puts its
 * answer on a timer, Tick moves the clock and hands due timers to a queue, and a worker thread
 * runs that queue one event at a time; shows, presses and closes queue their events directly.
 * Three locks guard this, taken in the order m_deliveryMutex, m_mutex, m_queueMutex: the first is
 * held while a listener runs, the second covers slots, timers and settings, the third the queue.
 * Listeners are called with m_mutex free, so they can query the network. Each change to what is
 * drawn raises m_revision.
 */
#include "sdk/ads/HouseAdNetwork.h"

#include <spdlog/spdlog.h>

#include <algorithm>

#include "backends/os/AppServices.h"
#include "engine/Engine.h"
#include "sdk/ads/HouseAdDriver.h"

namespace engine::ads {

HouseAdNetwork::HouseAdNetwork(Engine& engine, HouseAdSettings settings)
    : m_engine(engine),
      m_mainQueue(engine.MainQueue()),
      m_settings(std::move(settings)),
      m_fill(m_settings.seed) {
    m_reachable = [] { return AppServices::InternetReachability() != Reachability::NotReachable; };
    // Started in the body rather than the initialiser list, so every member the thread uses is
    // already built, including those declared after m_thread.
    m_thread = std::thread([this] { RunThread(); });
}

HouseAdNetwork::~HouseAdNetwork() {
    {
        // m_stop changes under the queue's lock so that the thread cannot test it, miss the
        // notification and then sleep for good.
        std::lock_guard<std::mutex> lock(m_queueMutex);
        m_stop = true;
    }
    m_queueChanged.notify_all();
    // An event already running finishes first; those still queued are dropped, because RunThread
    // tests m_stop before it takes the next one.
    m_thread.join();
    if (HouseAdDriver* d = m_driver.Get()) {
        // Cleared before the object is destroyed, so the driver no longer holds a pointer to a
        // network that is going away.
        d->network = nullptr;
        d->GetObject().Destroy();
    }
}

HouseAdNetwork& HouseAdNetwork::Install(Engine& engine, HouseAdSettings settings) {
    engine.SetService<HouseAdNetwork>(nullptr);  // the old one stops first
    auto network = std::make_shared<HouseAdNetwork>(engine, std::move(settings));
    engine.SetService(network);
    network->EnsureDriver();
    return *network;
}

HouseAdNetwork* HouseAdNetwork::Current() {
    if (!Engine::HasCurrent()) return nullptr;
    return Engine::Current().GetService<HouseAdNetwork>();
}

HouseAdSettings HouseAdNetwork::Settings() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_settings;
}

void HouseAdNetwork::SetSettings(const HouseAdSettings& settings) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_settings = settings;
}

void HouseAdNetwork::SetReachability(std::function<bool()> reachable) {
    m_reachable = std::move(reachable);
}

// --- Slots -------------------------------------------------------------------------

HouseAdNetwork::SlotId HouseAdNetwork::Create(AdFormat format, const std::string& unitId, AdEvents events) {
    // Repeated for each slot, so a driver that has gone since Install is made again before there
    // is something new to draw.
    EnsureDriver();
    std::lock_guard<std::mutex> lock(m_mutex);
    SlotId id = m_nextSlot++;
    Slot& s = m_slots[id];
    ++m_revision;
    s.format = format;
    s.unitId = unitId;
    s.events = std::move(events);
    return id;
}

void HouseAdNetwork::Load(SlotId id, RecordedRequest request) {
    // Asked before m_mutex is taken: the callback is supplied from outside, and one that called
    // back into the network would otherwise lock the same mutex twice.
    const bool reachable = !m_reachable || m_reachable();
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_slots.find(id);
    if (it == m_slots.end() || it->second.released) return;
    Slot& s = it->second;
    request.format = s.format;
    request.unitId = s.unitId;
    // Recorded before the outcome is decided, so requests that fail are listed too.
    m_requests.push_back(request);
    std::string failure;
    // The first matching cause wins, and the random draw comes last, so a load that fails for
    // another reason uses up no draw and leaves the seeded sequence where it was. The draw is at
    // least 0 and below 1: a fillRate of 1 fills each time, a fillRate of 0 fails each time.
    if (s.unitId.empty())
        failure = kBadUnitMessage;
    else if (!reachable)
        failure = kNoNetworkMessage;
    else if (!m_settings.loadFailure.empty())
        failure = m_settings.loadFailure;
    else if (std::uniform_real_distribution<double>(0.0, 1.0)(m_fill) >= m_settings.fillRate)
        failure = kNoFillMessage;
    s.state = State::Loading;
    ++m_revision;
    // Two loads in a row take tickets 1 and 2; when the answer carrying 1 arrives the slot holds
    // 2, so only the second answer is heard.
    const uint64_t ticket = ++s.loadTicket;
    AfterLocked(m_settings.loadLatency,
                [this, id, ticket, failure] { LoadAnswered(id, ticket, failure.empty(), failure); });
}

// Runs on the network's thread as a timer's event. The callbacks are copied under m_mutex and
// called after it is released, but m_deliveryMutex stays held throughout, so a listener must not
// call Destroy or WithoutEvents, which take that same lock.
void HouseAdNetwork::LoadAnswered(SlotId id, uint64_t ticket, bool filled, const std::string& failure) {
    std::lock_guard<std::mutex> delivering(m_deliveryMutex);
    AdEvents events;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = m_slots.find(id);
        if (it == m_slots.end() || it->second.loadTicket != ticket)
            return;  // destroyed, or loaded again since
        it->second.state = filled ? State::Ready : State::Failed;
        ++m_revision;
        events = it->second.events;
    }
    if (filled) {
        if (events.loaded) events.loaded();
    } else if (events.failedToLoad) {
        events.failedToLoad(failure);
    }
}

bool HouseAdNetwork::IsReady(SlotId id) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_slots.find(id);
    return it != m_slots.end() && it->second.state == State::Ready;
}

bool HouseAdNetwork::Show(SlotId id) {
    const bool started = StartShow(id);
    Settle();
    return started;
}

// Does the state change without waiting, so that Show can settle once m_mutex is free again. For a
// full-screen slot, true means that an opened or failedToShow event has been queued.
bool HouseAdNetwork::StartShow(SlotId id) {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_slots.find(id);
    if (it == m_slots.end() || it->second.state != State::Ready) return false;
    Slot& s = it->second;
    if (s.format == AdFormat::Banner) {
        // A banner stays Ready while it is displayed, so it can be hidden and shown repeatedly
        // without a new load, and no opened event is sent here.
        s.bannerVisible = true;
        ++m_revision;
        return true;
    }
    std::string failure = m_settings.showFailure;
    if (failure.empty() && m_shownSlot != 0) failure = "Another advert is showing";
    if (!failure.empty()) {
        // A failed show uses the advert up as a successful one does: the slot needs another Load
        // before it can be shown.
        s.state = State::Used;
        ++m_revision;
        // Queued with m_mutex held, which is fine because Deliver takes only the queue's lock; the
        // event itself locks m_mutex later, on the other thread.
        SlotEvent(id, [failure](const AdEvents& e) {
            if (e.failedToShow) e.failedToShow(failure);
        });
        return true;
    }
    s.state = State::Showing;
    ++m_revision;
    s.creative = m_nextCreative++;
    m_shownSlot = id;
    m_shownElapsed = 0;
    m_rewardGiven = false;
    SlotEvent(id, [](const AdEvents& e) {
        if (e.opened) e.opened();
    });
    return true;
}

void HouseAdNetwork::SetBannerAnchor(SlotId id, BannerAnchor anchor) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (auto it = m_slots.find(id); it != m_slots.end()) {
        it->second.anchor = anchor;
        ++m_revision;
    }
}

void HouseAdNetwork::SetBannerVisible(SlotId id, bool visible) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (auto it = m_slots.find(id); it != m_slots.end()) {
        it->second.bannerVisible = visible;
        ++m_revision;
    }
}

void HouseAdNetwork::Destroy(SlotId id) {
    // Waits for a running event: after this, none of the slot's listeners is called.
    std::lock_guard<std::mutex> delivering(m_deliveryMutex);
    // Taken after m_deliveryMutex, the same order the events use; the reverse order could leave
    // this thread and an event waiting for each other.
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_slots.find(id);
    if (it == m_slots.end()) return;
    // The slot stays in the map because Shown and CloseShown look it up there. Emptying its events
    // silences those already queued as well, since they read the callbacks only when they run.
    // CloseShown does the erasing.
    if (id == m_shownSlot) {
        it->second.events = {};
        it->second.released = true;
        return;
    }
    ++m_revision;
    m_slots.erase(it);
}

void HouseAdNetwork::WithoutEvents(const std::function<void()>& fn) {
    // `fn` runs with the delivery lock held, so it must not call Destroy or wait for the queue to
    // empty: a queued event may need this lock.
    std::lock_guard<std::mutex> delivering(m_deliveryMutex);
    fn();
}

void HouseAdNetwork::After(double delay, std::function<void()> event) {
    std::lock_guard<std::mutex> lock(m_mutex);
    // The wrapper takes the delivery lock when the event runs, not now, so these events also keep
    // out of the way of Destroy and WithoutEvents.
    AfterLocked(delay, [this, event = std::move(event)] {
        std::lock_guard<std::mutex> delivering(m_deliveryMutex);
        event();
    });
}

void HouseAdNetwork::AfterLocked(double delay, std::function<void()> event) {
    // At clock 10 a delay of 0.4 is due at 10.4. A zero or negative delay is due at once but still
    // waits for the next Tick, the one place that looks at timers. The order number separates
    // timers with equal due times.
    m_timers.push_back({m_clock + std::max(0.0, delay), m_timerOrder++, std::move(event)});
}

// Looks the slot up when the event runs, not when it is queued, so a slot destroyed in between is
// passed over. `fn` gets a copy of the callbacks and runs after m_mutex is released.
template <class Fn>
void HouseAdNetwork::SlotEvent(SlotId id, Fn fn) {
    Deliver([this, id, fn] {
        std::lock_guard<std::mutex> delivering(m_deliveryMutex);
        AdEvents events;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            auto it = m_slots.find(id);
            if (it == m_slots.end()) return;
            events = it->second.events;
        }
        fn(events);
    });
}

// --- The advert on screen -------------------------------------------------------------

ShownAdvert HouseAdNetwork::Shown() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    ShownAdvert out;
    for (auto& [id, s] : m_slots)
        if (s.format == AdFormat::Banner && s.state == State::Ready && s.bannerVisible) ++out.visibleBanners;
    auto it = m_slots.find(m_shownSlot);
    // Slot ids start at 1, which leaves 0 free to mean that nothing is showing.
    if (m_shownSlot == 0 || it == m_slots.end()) return out;
    out.showing = true;
    out.format = it->second.format;
    out.unitId = it->second.unitId;
    out.elapsed = m_shownElapsed;
    if (out.format == AdFormat::Rewarded) {
        out.remaining = std::max(0.0, m_settings.videoLength - m_shownElapsed);
        out.canClose = true;  // early, the reward is lost
    } else {
        out.remaining = std::max(0.0, m_settings.closeDelay - m_shownElapsed);
        // With a closeDelay of 3, an interstitial open for 2 seconds has 1 remaining and cannot be
        // closed; from 3 seconds on it can.
        out.canClose = out.remaining <= 0;
    }
    return out;
}

void HouseAdNetwork::PressClose() {
    ShownAdvert shown = Shown();
    if (!shown.showing || !shown.canClose) return;
    // A rewarded video counts as completed only once Tick has granted the reward, so the ending
    // reported agrees with whether a reward was sent.
    bool completed = shown.format != AdFormat::Rewarded || m_rewardGiven;
    CloseShown(completed ? ViewEnd::Completed : ViewEnd::Skipped);
    Settle();
}

void HouseAdNetwork::PressCreative() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_shownSlot == 0) return;
        SlotEvent(m_shownSlot, [](const AdEvents& e) {
            if (e.clicked) e.clicked();
        });
    }
    // Called after the lock's scope has ended: in lockstep this waits for the click event, which
    // needs m_mutex itself to find the slot.
    Settle();
}

void HouseAdNetwork::PressBanner(SlotId id) {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // A banner tap opens its landing page and comes back: opening, then closed.
        SlotEvent(id, [](const AdEvents& e) {
            if (e.clicked) e.clicked();
            if (e.opened) e.opened();
            if (e.closed) e.closed(ViewEnd::Completed);
        });
    }
    Settle();
}

void HouseAdNetwork::CloseShown(ViewEnd end) {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_slots.find(m_shownSlot);
    // Kept before m_shownSlot is cleared, because the closed event still has to name the slot.
    SlotId id = m_shownSlot;
    m_shownSlot = 0;
    ++m_revision;
    if (it == m_slots.end()) return;
    // Finishes what Destroy put off: the slot goes now, and no closed event is sent.
    if (it->second.released) {
        ++m_revision;
        m_slots.erase(it);
        return;
    }
    it->second.state = State::Used;
    ++m_revision;
    SlotEvent(id, [end](const AdEvents& e) {
        if (e.closed) e.closed(end);
    });
}

// --- Clock and thread ------------------------------------------------------------------

void HouseAdNetwork::Tick(double seconds) {
    std::vector<Timer> due;
    bool closeNow = false;
    ViewEnd end = ViewEnd::Completed;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_clock += std::max(0.0, seconds);
        // Most ticks nothing is due: then the partition would only copy the list.
        auto notDue = [this](const Timer& t) { return t.due > m_clock; };
        if (!std::all_of(m_timers.begin(), m_timers.end(), notDue)) {
            // Moves the timers still waiting to the front, leaving the due ones as a tail that can
            // be moved out and erased in one step.
            auto split = std::stable_partition(m_timers.begin(), m_timers.end(), notDue);
            due.assign(std::make_move_iterator(split), std::make_move_iterator(m_timers.end()));
            m_timers.erase(split, m_timers.end());
        }

        auto it = m_slots.find(m_shownSlot);
        if (m_shownSlot != 0 && it != m_slots.end()) {
            m_shownElapsed += std::max(0.0, seconds);
            const bool rewarded = it->second.format == AdFormat::Rewarded;
            // m_rewardGiven limits this to one reward per showing, however many ticks follow. It
            // is queued before CloseShown runs below, so rewarded is heard ahead of closed even
            // when both fall in the same tick.
            if (rewarded && !m_rewardGiven && m_shownElapsed >= m_settings.videoLength) {
                m_rewardGiven = true;
                SlotEvent(m_shownSlot, [](const AdEvents& e) {
                    if (e.rewarded) e.rewarded(kRewardAmount, kRewardType);
                });
            }
            if (m_settings.autoClose) {
                if (!rewarded) {
                    closeNow = m_shownElapsed >= m_settings.closeDelay;
                } else if (m_settings.autoWatchRewarded) {
                    closeNow = m_rewardGiven;
                } else {
                    // The video is left early: with the default settings it closes after 3 of its
                    // 15 seconds, before the reward is reached.
                    closeNow = m_shownElapsed >= m_settings.closeDelay;
                    end = ViewEnd::Skipped;
                }
            }
        }
    }
    // One long tick can pass several timers: those due at 10.4 and 10.2 are delivered 10.2 first,
    // and equal times go in the order they were requested.
    std::sort(due.begin(), due.end(), [](const Timer& a, const Timer& b) {
        return a.due != b.due ? a.due < b.due : a.order < b.order;
    });
    for (Timer& t : due) Deliver(std::move(t.event));
    if (closeNow) CloseShown(end);
    Settle();
}

void HouseAdNetwork::Deliver(std::function<void()> event) {
    {
        std::lock_guard<std::mutex> lock(m_queueMutex);
        m_queue.push_back(std::move(event));
    }
    // Wakes all waiters because the network's thread and WaitIdle share this condition; waking
    // just one might pick the wrong one.
    m_queueChanged.notify_all();
}

void HouseAdNetwork::RunThread() {
    std::unique_lock<std::mutex> lock(m_queueMutex);
    for (;;) {
        m_queueChanged.wait(lock, [this] { return m_stop || !m_queue.empty(); });
        if (m_stop) return;
        std::function<void()> event = std::move(m_queue.front());
        m_queue.pop_front();
        // Set before the lock is released, so WaitIdle cannot take an empty queue for idle while
        // the last event is still running.
        m_busy = true;
        lock.unlock();
        event();
        lock.lock();
        m_busy = false;
        m_queueChanged.notify_all();
    }
}

void HouseAdNetwork::Settle() {
    // An event that calls back from the network's thread would wait for itself.
    if (std::this_thread::get_id() == m_thread.get_id()) return;
    bool lockstep = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        lockstep = m_settings.lockstep;
    }
    if (lockstep) WaitIdle();
}

void HouseAdNetwork::WaitIdle() {
    std::unique_lock<std::mutex> lock(m_queueMutex);
    // Covers delivered events only; a timer that is not yet due does not hold this up, as it
    // enters the queue through Tick.
    m_queueChanged.wait(lock, [this] { return m_stop || (m_queue.empty() && !m_busy); });
}

std::vector<RecordedRequest> HouseAdNetwork::Requests() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_requests;
}

int HouseAdNetwork::LiveSlots(AdFormat format) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    int n = 0;
    // A slot destroyed while on screen is still in the map but is not counted.
    for (auto& [id, s] : m_slots) n += s.format == format && !s.released;
    return n;
}

// --- The view -----------------------------------------------------------------------

void HouseAdNetwork::EnsureDriver() {
    if (m_driver) return;
    Object* root = m_engine.CreateObject("HouseAdverts");
    root->DontDestroyOnLoad();
    auto* driver = root->AddComponent<HouseAdDriver>();
    driver->network = this;
    m_driver.Reset(driver);
}

void HouseAdNetwork::DriverGone(HouseAdDriver* driver) {
    // A late call from an earlier driver leaves the reference to a newer one in place.
    if (m_driver.Get() == driver || !m_driver) m_driver.Reset();
}

}  // namespace engine::ads
