#pragma once
// Our own analytics and messaging service for the desktop, where no vendor
// SDK exists. It offers what the game asks of such an SDK: an asynchronous
// dependency check whose continuation runs on a worker thread; collection on
// or off; a user id, a user property and a session timeout; events by name
// with (name, text) parameters; and a messaging side that delivers a
// registration token some time after someone subscribes to it, on a thread of
// its own. Events go to a JSON Lines file (see EventLog): one object a line
// with an id, the event name, the time in UTC, the session and the parameters
// in their order. Every call is safe from any thread.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "sdk/analytics/EventLog.h"

namespace engine {

enum class DependencyStatus { Available, UnavailableDisabled, UnavailableInvalid, UnavailableMissing };
const char* DependencyStatusName(DependencyStatus s);

struct AnalyticsParameter {
    std::string name, value;
};

struct TokenReceivedEventArgs {
    std::string Token;
};
struct MessageReceivedEventArgs {
    std::string From;  // the message's sender
};

class LocalAnalytics {
public:
    struct Settings {
        std::string folder;  // events and the token live here; empty: nothing stored
        DependencyStatus dependencies = DependencyStatus::Available;
        std::chrono::milliseconds checkLatency{50};  // how long the dependency check takes
        bool holdCheck = false;  // the check completes only on ReleaseDependencyCheck (tests)
        std::chrono::milliseconds tokenLatency{800};  // subscription to token delivery
        size_t maxFileBytes = 1 << 20;
        std::function<std::chrono::system_clock::time_point()> clock;  // empty: the system clock
    };
    explicit LocalAnalytics(Settings settings);
    ~LocalAnalytics();  // waits for its worker threads, cutting their waits short
    LocalAnalytics(const LocalAnalytics&) = delete;
    LocalAnalytics& operator=(const LocalAnalytics&) = delete;

    // The process's service, storing in the state folder (AppServices).
    static LocalAnalytics& Default();

    // --- Analytics --------------------------------------------------------------
    using DependencyContinuation = std::function<void(DependencyStatus)>;
    // Starts the check; `continuation` runs on a worker thread with its status.
    void CheckAndFixDependenciesAsync(DependencyContinuation continuation);
    void ReleaseDependencyCheck();  // with holdCheck: lets the check complete
    void SetAnalyticsCollectionEnabled(bool on);
    void SetUserProperty(const std::string& name, const std::string& value);
    void SetUserId(const std::string& id);
    void SetSessionTimeoutDuration(std::chrono::seconds timeout);
    void LogEvent(const std::string& name);
    void LogEvent(const std::string& name, const std::vector<AnalyticsParameter>& parameters);
    static constexpr const char* kUserPropertySignUpMethod = "sign_up_method";

    // --- Messaging ----------------------------------------------------------------
    using TokenHandler = std::function<void(const void* sender, const TokenReceivedEventArgs&)>;
    using MessageHandler = std::function<void(const void* sender, const MessageReceivedEventArgs&)>;
    // A subscription id, for Unsubscribe. Subscribing to tokens starts a
    // delivery of the (kept) token after tokenLatency.
    uint64_t SubscribeTokenReceived(TokenHandler handler);
    uint64_t SubscribeMessageReceived(MessageHandler handler);
    // Returns once no handler of that id is running or will run again.
    void Unsubscribe(uint64_t id);
    // Delivers the token again (a refresh), on a worker thread.
    void RefreshToken();
    // A message from `from`, delivered on a worker thread.
    void DeliverMessage(const std::string& from);

    // --- What happened, for tests and tools --------------------------------------------
    std::string EventsPath() const { return m_events.Path(); }
    bool CollectionEnabled() const;
    std::string UserId() const;
    std::string UserProperty(const std::string& name) const;
    std::chrono::seconds SessionTimeout() const;
    std::string Token();  // made on first use, then kept in the folder
    // The token a messaging-token file holds: 64 lowercase hex digits, a line
    // end after them allowed; empty for any other text.
    static std::string TokenFromFile(const std::string& text);
    // Waits until every worker started so far has finished (tests).
    void WaitIdle();
    // Worker threads started and not yet joined: those still running, and
    // those finished since the last worker was started (tests).
    size_t WorkerThreads();

private:
    std::chrono::system_clock::time_point Now() const;
    // Runs `work` on a thread of its own, first joining the workers that have
    // finished: a service that lives as long as the process starts two for
    // every match, and a thread kept unjoined keeps its stack mapped.
    void StartWorker(std::function<void()> work);
    void ReapFinishedWorkers();  // with m_workersMutex held
    // Sleeps up to `d`; false when the service is shutting down.
    bool SleepFor(std::chrono::milliseconds d);
    void DeliverToken();

    Settings m_settings;
    EventLog m_events;
    mutable std::mutex m_mutex;  // everything below
    bool m_collection = false;
    std::string m_userId;
    std::vector<std::pair<std::string, std::string>> m_userProperties;
    std::chrono::seconds m_sessionTimeout{30 * 60};
    std::string m_session;
    std::chrono::system_clock::time_point m_lastEvent{};
    uint64_t m_sessionCount = 0, m_eventCount = 0;
    std::string m_token;
    uint64_t m_nextSubscription = 1;
    std::vector<std::pair<uint64_t, TokenHandler>> m_tokenHandlers;
    std::vector<std::pair<uint64_t, MessageHandler>> m_messageHandlers;

    std::recursive_mutex m_dispatch;  // held while handlers run, so Unsubscribe can wait them out
    std::mutex m_workersMutex;
    std::condition_variable m_wake;
    bool m_stopping = false;
    bool m_checkReleased = false;
    struct Worker {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> finished;  // set by the thread as its last step
    };
    std::vector<Worker> m_workers;
};

}  // namespace engine
