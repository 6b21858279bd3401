#pragma once
// Analytics and push registration. At start it asks the analytics service to
// check its dependencies; the continuation runs on the service's worker thread
// and, when they are available, switches collection on, sets the user id (the
// device's hashed id), the sign-up property and the session timeout, and
// listens to the messaging service. Each registration token initialises the
// push service and tags the device with the game's version. Screens log events
// through CustomeEvents: sent only while the device reports a network and after
// the initialisation, otherwise dropped (never queued).
//
// Threads: `analyticsInitialized` is the only state shared with the worker; it
// goes from false to true once. The token and message handlers run on the
// messaging thread and only touch the push service, the log and appVersion.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/Component.h"
#include "engine/Current.h"
#include "sdk/analytics/LocalAnalytics.h"
#include "sdk/analytics/LocalPush.h"

class AnalyticsManager : public engine::Component {
public:
    static AnalyticsManager* Inst() { return engine::Current<AnalyticsManager>::Get(); }
    std::atomic<bool> analyticsInitialized{false};

    // The push service's application id: a build setting (CARROM_PUSH_APP_ID).
    static const char* const PushAppId;
    static constexpr std::chrono::seconds kSessionTimeout{30 * 60};

    void OnTokenReceived(const void* sender, const engine::TokenReceivedEventArgs& token);
    void OnMessageReceived(const void* sender, const engine::MessageReceivedEventArgs& e);
    // Logs one event; `obj`'s fields, in key order, become its parameters, each
    // value the JSON text of its field. Null or empty: no parameters.
    void CustomeEvents(const std::string& ename, const nlohmann::ordered_json& obj = nullptr);

    // Seams: the services (the process's own unless a test sets them before
    // Start) and the reachability test (empty: the device's).
    engine::LocalAnalytics* analytics = nullptr;
    engine::LocalPush* push = nullptr;
    std::function<bool()> reachability;
    // The game's version for the push tag; the state object that owns the
    // version sets it when it builds this component (empty: 0).
    std::function<float()> appVersion;

    void Awake() override;
    void Start() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void StopHandlers();
    void InitializeAnalytics();
    bool internetAvail() const;

    // What the worker's continuation reaches this component through, so a
    // continuation that completes after the component is gone does nothing.
    struct Link {
        std::mutex mutex;  // held by the continuation while it runs
        std::atomic<AnalyticsManager*> self{nullptr};
    };
    std::shared_ptr<Link> m_link = std::make_shared<Link>();
    uint64_t m_tokenSubscription = 0, m_messageSubscription = 0;  // set on the worker, under m_link->mutex
};
