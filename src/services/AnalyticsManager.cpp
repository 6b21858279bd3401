/*
 * Brings up analytics and push messaging in the background and sends game events once that is
 * done. Start hands the service a continuation that shares only the Link with this component;
 * under the Link's mutex it initialises collection and then subscribes the two message handlers.
 * StopHandlers cuts the Link and removes the subscriptions, and it must finish before the
 * component is freed.
 */
#include "services/AnalyticsManager.h"

#include <spdlog/fmt/fmt.h>
#include <spdlog/spdlog.h>

#include <utility>
#include <vector>

#include "backends/os/AppServices.h"
#include "engine/Object.h"

#ifndef CARROM_PUSH_APP_ID
#define CARROM_PUSH_APP_ID "00000000-0000-4000-8000-000000000000"
#endif

// Defined here so that the build setting is needed by this source file alone.
const char* const AnalyticsManager::PushAppId = CARROM_PUSH_APP_ID;

void AnalyticsManager::Awake() {
    engine::Current<AnalyticsManager>::Set(*this);
    // Must precede Start: a continuation that finds no component in the Link returns without
    // initialising anything.
    m_link->self = this;
}

void AnalyticsManager::Start() {
    if (!analytics) analytics = &engine::LocalAnalytics::Default();
    if (!push) push = &engine::LocalPush::Default();
    // The copy keeps the mutex alive for a continuation that outlasts the component.
    std::shared_ptr<Link> link = m_link;
    analytics->CheckAndFixDependenciesAsync([link](engine::DependencyStatus status) {
        // On the analytics service's worker thread.
        std::lock_guard<std::mutex> lock(link->mutex);
        // The lock is held to the end of the continuation, so StopHandlers either runs first and
        // leaves nothing to do here, or waits until both subscription ids are stored.
        AnalyticsManager* self = link->self;
        if (!self) return;
        if (status != engine::DependencyStatus::Available) {
            spdlog::error("Could not resolve all analytics dependencies: {}",
                          engine::DependencyStatusName(status));
            return;
        }
        // Initialisation comes before the subscriptions, so the handlers start with the user
        // properties already set.
        self->InitializeAnalytics();
        self->m_tokenSubscription = self->analytics->SubscribeTokenReceived(
            [link](const void* sender, const engine::TokenReceivedEventArgs& token) {
                if (AnalyticsManager* m = link->self) m->OnTokenReceived(sender, token);
            });
        self->m_messageSubscription = self->analytics->SubscribeMessageReceived(
            [link](const void* sender, const engine::MessageReceivedEventArgs& e) {
                if (AnalyticsManager* m = link->self) m->OnMessageReceived(sender, e);
            });
    });
}

void AnalyticsManager::OnDisable() {
    // When the state object is torn down, every component is disabled before
    // any is freed: let go of the handlers now, before the GS that appVersion
    // reads is gone, so a token arriving meanwhile finds nobody.
    if (GetObject().IsDestroying()) StopHandlers();
}

void AnalyticsManager::OnDestroy() {
    // After OnDisable has already stopped the handlers this second call finds both ids at 0 and
    // unsubscribes nothing.
    StopHandlers();
    engine::Current<AnalyticsManager>::Clear(*this);
}

void AnalyticsManager::StopHandlers() {
    uint64_t token = 0, message = 0;
    {
        // Clearing the pointer stops later handlers, but one that read it earlier may still be
        // using this object; the waiting Unsubscribe calls below cover that case, outside the
        // lock.
        std::lock_guard<std::mutex> lock(m_link->mutex);
        m_link->self = nullptr;
        token = std::exchange(m_tokenSubscription, 0);
        message = std::exchange(m_messageSubscription, 0);
    }
    // Waits out a handler that is running now; none runs after.
    if (analytics && token) analytics->Unsubscribe(token);
    if (analytics && message) analytics->Unsubscribe(message);
}

void AnalyticsManager::InitializeAnalytics() {
    spdlog::info("Enabling data collection.");
    analytics->SetAnalyticsCollectionEnabled(true);
    spdlog::info("Set user properties.");
    analytics->SetUserProperty(engine::LocalAnalytics::kUserPropertySignUpMethod,
                               engine::AppServices::ProductName());
    analytics->SetUserId(engine::AppServices::DeviceUniqueIdentifier());
    analytics->SetSessionTimeoutDuration(kSessionTimeout);
    // Set last, because CustomeEvents may run on another thread and must not send before the user
    // id and timeout are in place.
    analyticsInitialized = true;
}

void AnalyticsManager::OnTokenReceived(const void*, const engine::TokenReceivedEventArgs&) {
    // The token stays out of the log: it addresses this device.
    spdlog::info("Received Registration Token");
    if (!push) return;
    // Runs for each token received, with the push service initialised before it is tagged. An
    // appVersion returning 1.5 gives the tag "1.5".
    push->Initialize(PushAppId);
    push->SendTag("version", fmt::format("{}", appVersion ? appVersion() : 0.0f));
}

void AnalyticsManager::OnMessageReceived(const void*, const engine::MessageReceivedEventArgs& e) {
    spdlog::info("Received a new message from: {}", e.From);
}

bool AnalyticsManager::internetAvail() const {
    if (reachability) return reachability();
    return engine::AppServices::InternetReachability() != engine::Reachability::NotReachable;
}

void AnalyticsManager::CustomeEvents(const std::string& ename, const nlohmann::ordered_json& obj) {
    // Anything that is not an object, such as the default null or an array, counts as having no
    // fields, so the event goes out with its name alone.
    const nlohmann::ordered_json fields = obj.is_object() ? obj : nlohmann::ordered_json::object();
    if (!internetAvail() || !analyticsInitialized || !analytics) return;  // dropped, not queued
    if (fields.empty()) {
        analytics->LogEvent(ename);
        return;
    }
    std::vector<engine::AnalyticsParameter> parameters;
    parameters.reserve(fields.size());
    // dump keeps JSON notation: the number 3 becomes 3, while the string easy becomes "easy" with
    // its quotes.
    for (const auto& [key, value] : fields.items()) parameters.push_back({key, value.dump()});
    analytics->LogEvent(ename, parameters);
}
