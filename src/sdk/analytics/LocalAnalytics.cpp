/*
 * Records events as JSON lines and hands a token and messages to subscribed handlers, with waits,
 * continuations and handlers running on worker threads. User, session, token and subscription
 * state is guarded by m_mutex; the worker list and the stop and release flags by m_workersMutex;
 * m_dispatch is held while handlers run. Where both are needed, m_dispatch is taken before
 * m_mutex. Handlers and continuations are called with neither m_mutex nor m_workersMutex held, so
 * they may call back into the service.
 */
#include "sdk/analytics/LocalAnalytics.h"

#include <spdlog/spdlog.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <random>

#include "backends/os/AppServices.h"
#include "backends/os/AtomicFile.h"

namespace engine {

namespace {

// One generator serves all threads, so the lock covers the whole string. Each digit takes the low
// four bits of one draw: bits 1010 give index 10, "a".
std::string RandomHex(size_t digits) {
    static std::mutex mutex;
    static std::mt19937_64 rng{std::random_device{}()};
    std::lock_guard<std::mutex> lock(mutex);
    static const char* hex = "0123456789abcdef";
    std::string out;
    out.reserve(digits);
    for (size_t i = 0; i < digits; ++i) out += hex[rng() & 15];
    return out;
}

// An empty folder gives an empty path, not "/name" at the root; EventLog and Token both take it to
// mean that nothing is stored.
std::string Join(const std::string& folder, const char* name) {
    return folder.empty() ? std::string() : folder + "/" + name;
}

bool PlausibleToken(const std::string& t) {
    return t.size() == 64 && std::all_of(t.begin(), t.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

}  // namespace

const char* DependencyStatusName(DependencyStatus s) {
    switch (s) {
        case DependencyStatus::Available:
            return "Available";
        case DependencyStatus::UnavailableDisabled:
            return "UnavailableDisabled";
        case DependencyStatus::UnavailableInvalid:
            return "UnavailableInvalid";
        case DependencyStatus::UnavailableMissing:
            return "UnavailableMissing";
    }
    return "Unknown";
}

// m_events is built from m_settings, not from the moved-from parameter, so m_settings must stay
// declared before it.
LocalAnalytics::LocalAnalytics(Settings settings)
    : m_settings(std::move(settings)),
      m_events(Join(m_settings.folder, "analytics.jsonl"), m_settings.maxFileBytes) {}

LocalAnalytics::~LocalAnalytics() {
    {
        // Set under the lock, so a worker just about to wait cannot miss both the flag and the
        // wake-up.
        std::lock_guard<std::mutex> lock(m_workersMutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    // Joined without the lock, which waiting workers need in order to wake. The list holds still,
    // since StartWorker adds nothing once m_stopping is set.
    for (Worker& w : m_workers)
        if (w.thread.joinable()) w.thread.join();
}

LocalAnalytics& LocalAnalytics::Default() {
    static LocalAnalytics service([] {
        Settings s;
        s.folder = AppServices::StateFolder();
        return s;
    }());
    return service;
}

// LogEvent calls this with m_mutex held, so a clock from the settings must not call a method that
// takes it.
std::chrono::system_clock::time_point LocalAnalytics::Now() const {
    return m_settings.clock ? m_settings.clock() : std::chrono::system_clock::now();
}

void LocalAnalytics::StartWorker(std::function<void()> work) {
    // Held until the thread is in m_workers, so the destructor cannot overlook a worker being
    // started. Work that arrives after shutdown began is dropped.
    std::lock_guard<std::mutex> lock(m_workersMutex);
    if (m_stopping) return;
    ReapFinishedWorkers();
    auto finished = std::make_shared<std::atomic<bool>>(false);
    std::thread thread([work = std::move(work), finished]() mutable {
        // What the work holds goes with it, before the mark: a worker marked
        // finished has nothing left to run that could wait for our lock.
        std::function<void()> done = std::move(work);
        done();
        done = nullptr;
        finished->store(true, std::memory_order_release);
    });
    m_workers.push_back(Worker{std::move(thread), std::move(finished)});
}

void LocalAnalytics::ReapFinishedWorkers() {
    // A finished worker has nothing left to do but return, so joining it here
    // (under the lock, which it no longer needs) waits for no work.
    std::erase_if(m_workers, [](Worker& w) {
        if (!w.finished->load(std::memory_order_acquire)) return false;
        // Joined before the entry is erased: destroying a std::thread that is still joinable ends
        // the process.
        w.thread.join();
        return true;
    });
}

size_t LocalAnalytics::WorkerThreads() {
    std::lock_guard<std::mutex> lock(m_workersMutex);
    return m_workers.size();
}

bool LocalAnalytics::SleepFor(std::chrono::milliseconds d) {
    std::unique_lock<std::mutex> lock(m_workersMutex);
    // The wait gives the predicate's value: with 800 ms, true after the full time, or false as
    // soon as m_stopping is set. A wake-up from ReleaseDependencyCheck leaves the predicate false,
    // so the sleep goes on to its deadline.
    return !m_wake.wait_for(lock, d, [this] { return m_stopping; });
}

void LocalAnalytics::WaitIdle() {
    // A worker may start another (the dependency check's continuation
    // subscribes to the token, which starts its delivery): until none is left.
    for (;;) {
        std::vector<Worker> done;
        {
            std::lock_guard<std::mutex> lock(m_workersMutex);
            // Taken out of the list so the joins run without the lock, which workers need to sleep
            // or start others. A check whose continuation subscribes takes three passes: the
            // check, the delivery, then an empty list. A worker must not call this, as it would
            // wait for itself.
            done.swap(m_workers);
        }
        if (done.empty()) return;
        for (Worker& w : done)
            if (w.thread.joinable()) w.thread.join();
    }
}

// --- Analytics ---------------------------------------------------------------------

void LocalAnalytics::CheckAndFixDependenciesAsync(DependencyContinuation continuation) {
    StartWorker([this, continuation = std::move(continuation)] {
        if (!SleepFor(m_settings.checkLatency)) return;
        if (m_settings.holdCheck) {
            std::unique_lock<std::mutex> lock(m_workersMutex);
            // m_checkReleased stays set, so a release that comes before this wait still counts,
            // and later checks pass straight through.
            m_wake.wait(lock, [this] { return m_stopping || m_checkReleased; });
            if (m_stopping) return;
        }
        if (continuation) continuation(m_settings.dependencies);
    });
}

void LocalAnalytics::ReleaseDependencyCheck() {
    {
        std::lock_guard<std::mutex> lock(m_workersMutex);
        m_checkReleased = true;
    }
    m_wake.notify_all();
}

void LocalAnalytics::SetAnalyticsCollectionEnabled(bool on) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_collection = on;
}

void LocalAnalytics::SetUserProperty(const std::string& name, const std::string& value) {
    std::lock_guard<std::mutex> lock(m_mutex);
    for (auto& [n, v] : m_userProperties)
        if (n == name) {
            v = value;
            return;
        }
    m_userProperties.emplace_back(name, value);
}

void LocalAnalytics::SetUserId(const std::string& id) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_userId = id;
}

void LocalAnalytics::SetSessionTimeoutDuration(std::chrono::seconds timeout) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_sessionTimeout = timeout;
}

void LocalAnalytics::LogEvent(const std::string& name) {
    LogEvent(name, {});
}

void LocalAnalytics::LogEvent(const std::string& name, const std::vector<AnalyticsParameter>& parameters) {
    nlohmann::ordered_json line;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // A dropped event leaves the session and m_lastEvent untouched, so it neither opens a
        // session nor keeps one alive.
        if (!m_collection) return;
        const auto now = Now();
        // A new session after the timeout of quiet (or for the first event).
        if (m_session.empty() || now - m_lastEvent > m_sessionTimeout) {
            m_session = RandomHex(16);
            ++m_sessionCount;
        }
        // The timeout measures the gap between events, not the session's length. With 30 minutes,
        // events at 0, 20 and 40 minutes share a session, and one at 75 opens another.
        m_lastEvent = now;
        line["id"] = RandomHex(32);
        line["event"] = name;
        line["time"] = UtcTimestamp(now);
        line["session"] = m_session;
        line["user"] = m_userId;
        nlohmann::ordered_json params = nlohmann::ordered_json::object();
        for (const AnalyticsParameter& p : parameters) params[p.name] = p.value;
        line["params"] = std::move(params);
        ++m_eventCount;
    }
    // Appended after m_mutex is released, so a slow disk does not hold up other calls; lines from
    // two threads may land out of time order.
    m_events.Append(line);
}

bool LocalAnalytics::CollectionEnabled() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_collection;
}

std::string LocalAnalytics::UserId() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_userId;
}

std::string LocalAnalytics::UserProperty(const std::string& name) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    for (const auto& [n, v] : m_userProperties)
        if (n == name) return v;
    return {};
}

std::chrono::seconds LocalAnalytics::SessionTimeout() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_sessionTimeout;
}

// --- Messaging -------------------------------------------------------------------------

std::string LocalAnalytics::TokenFromFile(const std::string& text) {
    std::string t = text;
    while (!t.empty() && (t.back() == '\n' || t.back() == '\r')) t.pop_back();
    return PlausibleToken(t) ? t : std::string();
}

// The lock spans the file work too, so two first callers get the same token. Memory is tried
// first, then the file; text that TokenFromFile refuses leaves m_token empty, and a new token
// replaces it. If the write fails, the new token still serves this run.
std::string LocalAnalytics::Token() {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_token.empty()) return m_token;
    const std::string path = Join(m_settings.folder, "messaging-token");
    std::string stored;
    if (!path.empty() && ReadWholeFile(path, stored)) m_token = TokenFromFile(stored);
    if (m_token.empty()) {
        m_token = RandomHex(64);
        std::string error;
        if (!path.empty() && !WriteFileAtomically(path, m_token + "\n", &error))
            spdlog::warn("Messaging token not kept: {}", error);
        else if (!path.empty())
            ::chmod(path.c_str(), 0600);  // it addresses this device: ours alone
    }
    return m_token;
}

uint64_t LocalAnalytics::SubscribeTokenReceived(TokenHandler handler) {
    uint64_t id;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        id = m_nextSubscription++;
        m_tokenHandlers.emplace_back(id, std::move(handler));
    }
    // Started after m_mutex is released. The delivery goes to every token handler, not just the
    // new one: with two subscriptions 100 ms apart, the first handler is called at about 800 and
    // 900 ms.
    StartWorker([this] {
        if (SleepFor(m_settings.tokenLatency)) DeliverToken();
    });
    return id;
}

uint64_t LocalAnalytics::SubscribeMessageReceived(MessageHandler handler) {
    std::lock_guard<std::mutex> lock(m_mutex);
    const uint64_t id = m_nextSubscription++;
    m_messageHandlers.emplace_back(id, std::move(handler));
    return id;
}

void LocalAnalytics::Unsubscribe(uint64_t id) {
    // Recursive, so a handler can unsubscribe without blocking on its own thread. Other callers
    // wait for the current round of handlers, so they must not hold a lock that a handler needs.
    std::lock_guard<std::recursive_mutex> dispatch(m_dispatch);  // no handler of ours is running
    std::lock_guard<std::mutex> lock(m_mutex);
    std::erase_if(m_tokenHandlers, [id](const auto& h) { return h.first == id; });
    std::erase_if(m_messageHandlers, [id](const auto& h) { return h.first == id; });
}

void LocalAnalytics::RefreshToken() {
    StartWorker([this] { DeliverToken(); });
}

void LocalAnalytics::DeliverToken() {
    // Fetched before the locks below, because Token takes m_mutex itself and that mutex is not
    // recursive.
    TokenReceivedEventArgs args{Token()};
    std::lock_guard<std::recursive_mutex> dispatch(m_dispatch);
    std::vector<std::pair<uint64_t, TokenHandler>> handlers;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Copied so the handlers run without m_mutex and may log events or subscribe; one added
        // during the round is not part of it.
        handlers = m_tokenHandlers;
    }
    for (auto& [id, h] : handlers)
        if (h) h(this, args);
}

void LocalAnalytics::DeliverMessage(const std::string& from) {
    // `from` is captured by value, as the caller's string may be gone when the worker runs. Each
    // message has its own worker, so two sent close together may arrive in either order.
    StartWorker([this, from] {
        MessageReceivedEventArgs args{from};
        std::lock_guard<std::recursive_mutex> dispatch(m_dispatch);
        std::vector<std::pair<uint64_t, MessageHandler>> handlers;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            handlers = m_messageHandlers;
        }
        for (auto& [id, h] : handlers)
            if (h) h(this, args);
    });
}

}  // namespace engine
