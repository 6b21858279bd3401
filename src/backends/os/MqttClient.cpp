/*
 * Connects the main thread with libmosquitto's network thread. Start checks the options, fills a
 * Shared block, configures the client and starts the thread; the static callbacks are given that
 * block and post what they learn to the main-thread queue. Subscriptions and messages made while
 * offline wait in the block, under its mutex, for the connect callback to send them. Posted work
 * carries the generation of its Start and drops itself when the client is gone or has been stopped
 * since. A running client has to be stopped before it can be started again.
 */
#include "backends/os/MqttClient.h"

#include <arpa/inet.h>
#include <mosquitto.h>
#include <spdlog/spdlog.h>

#include <cctype>
#include <mutex>

#include "backends/lazy/LazyLibrary.h"

namespace engine {

namespace {

// Shared by all clients in the process and read in Start, so turning it on later does not end a
// connection already made.
std::atomic<bool> g_loopbackOnly{false};
// The library's global setup has to run once per process, however many clients are started.
std::once_flag g_libraryInit;

constexpr int kQos = 1;
// Messages published while the connection is down wait here (besides what
// libmosquitto keeps in flight) and go out on the next connection; a match
// sends a handful a turn, so this many is a long outage, not a normal one.
constexpr size_t kMaxWaiting = 256;
constexpr size_t kMaxClientId = 64;
constexpr size_t kMaxHost = 253;

bool ValidClientId(const std::string& id) {
    if (id.empty() || id.size() > kMaxClientId) return false;
    for (unsigned char c : id)
        if (!std::isalnum(c) && c != '-' && c != '_') return false;
    return true;
}

}  // namespace

void MqttClient::SetLoopbackOnly(bool on) {
    g_loopbackOnly.store(on);
}
bool MqttClient::LoopbackOnly() {
    return g_loopbackOnly.load();
}

bool MqttClient::IsLoopbackHost(const std::string& host) {
    if (host == "localhost") return true;
    in_addr v4{};
    if (::inet_pton(AF_INET, host.c_str(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
    in6_addr v6{};
    if (::inet_pton(AF_INET6, host.c_str(), &v6) == 1) return IN6_IS_ADDR_LOOPBACK(&v6);
    return false;
}

// m_alive is the lasting strong reference and goes away with the client, after which the weak_ptr
// in posted work can no longer be locked.
MqttClient::MqttClient(MainThreadQueuePtr queue)
    : m_queue(std::move(queue)), m_alive(std::make_shared<MqttClient*>(this)) {}

MqttClient::~MqttClient() {
    Stop();
}

// True means only that the network thread runs; whether the broker accepts us comes later through
// the state handler. A set m_mosq marks the client as started, even after the broker has refused
// it, so Stop is needed before another try.
bool MqttClient::Start(const MqttOptions& options, std::string* error) {
    auto fail = [error](std::string why) {
        if (error) *error = why;
        spdlog::warn("online: cannot connect to the broker: {}", why);
        return false;
    };
    if (m_mosq) return fail("already started");
    if (options.host.empty() || options.host.size() > kMaxHost) return fail("no broker host");
    if (options.port < 1 || options.port > 65535) return fail("the broker port must be 1 to 65535");
    if (!ValidClientId(options.clientId)) return fail("bad client id");
    if (LoopbackOnly() && !IsLoopbackHost(options.host))
        return fail("only a broker on this machine may be used in this run (" + options.host + " is not)");
    // Has to succeed before the first mosquitto_ call below.
    if (!LazyLibrary::Mosquitto().Load())
        return fail("the MQTT client library (libmosquitto) is not installed");
    std::call_once(g_libraryInit, [] { mosquitto_lib_init(); });

    m_options = options;
    // A fresh block, so nothing subscribed or left waiting in an earlier session carries over;
    // Subscribe has to come after Start.
    m_shared = std::make_unique<Shared>();
    m_shared->queue = m_queue;
    m_shared->owner = m_alive;
    // Stop raises the number too: a first Start gives 1, its Stop 2, the next Start 3, so work
    // still queued from session 1 no longer matches.
    m_shared->generation = ++m_generation;
    m_shared->maxPayload = options.maxPayload;
    // Points into this object, which is sound because Stop ends the thread before the members are
    // destroyed.
    m_shared->oversized = &m_oversized;

    // The callbacks get this raw pointer back as `obj`, so the block must stay in place until
    // mosquitto_destroy.
    m_mosq = mosquitto_new(options.clientId.c_str(), options.cleanSession, m_shared.get());
    if (!m_mosq) return fail("the MQTT client could not be made");
    mosquitto_int_option(m_mosq, MOSQ_OPT_PROTOCOL_VERSION, MQTT_PROTOCOL_V311);
    // A shot is one small message: held back by Nagle's algorithm until the broker
    // acknowledges the one before (a delayed acknowledgement, 40 ms on Linux) it would
    // reach the other table that much later on every turn.
    mosquitto_int_option(m_mosq, MOSQ_OPT_TCP_NODELAY, 1);
    // The login and the will are sent in the connect packet, so both have to be set before
    // connecting.
    if (!options.user.empty())
        mosquitto_username_pw_set(m_mosq, options.user.c_str(),
                                  options.password.empty() ? nullptr : options.password.c_str());
    if (!options.will.topic.empty())
        mosquitto_will_set(m_mosq, options.will.topic.c_str(), static_cast<int>(options.will.payload.size()),
                           options.will.payload.data(), kQos, options.will.retain);
    if (options.tls) {
        mosquitto_int_option(m_mosq, MOSQ_OPT_TLS_USE_OS_CERTS, 1);
        int rc = mosquitto_tls_set(m_mosq, nullptr, "/etc/ssl/certs", nullptr, nullptr, nullptr);
        if (rc != MOSQ_ERR_SUCCESS) {
            mosquitto_destroy(m_mosq);
            m_mosq = nullptr;
            return fail(std::string("TLS could not be set up: ") + mosquitto_strerror(rc));
        }
    }
    mosquitto_reconnect_delay_set(m_mosq, options.reconnectDelaySeconds, options.reconnectDelayMaxSeconds,
                                  true);
    // Registered before the connection is begun and the thread started, so no event can pass
    // unhandled.
    mosquitto_connect_with_flags_callback_set(m_mosq, &MqttClient::OnConnectThunk);
    mosquitto_disconnect_callback_set(m_mosq, &MqttClient::OnDisconnectThunk);
    mosquitto_message_callback_set(m_mosq, &MqttClient::OnMessageThunk);

    m_state = MqttState::Connecting;
    // A refused first attempt is not the end: the network thread tries again.
    int rc = mosquitto_connect_async(m_mosq, options.host.c_str(), options.port, options.keepAliveSeconds);
    // Invalid arguments would fail on every retry, so this result ends the attempt, while other
    // errors are only logged.
    if (rc == MOSQ_ERR_INVAL) {
        mosquitto_destroy(m_mosq);
        m_mosq = nullptr;
        m_state = MqttState::Failed;
        return fail("the broker address was refused");
    }
    if (rc != MOSQ_ERR_SUCCESS)
        spdlog::info("online: broker {}:{} not reached yet ({}); trying again", options.host, options.port,
                     rc == MOSQ_ERR_ERRNO ? "no connection" : mosquitto_strerror(rc));
    rc = mosquitto_loop_start(m_mosq);
    if (rc != MOSQ_ERR_SUCCESS) {
        mosquitto_destroy(m_mosq);
        m_mosq = nullptr;
        m_state = MqttState::Failed;
        return fail(std::string("the network thread could not start: ") + mosquitto_strerror(rc));
    }
    m_loopRunning = true;
    spdlog::info("online: connecting to {}:{}{} as {}", options.host, options.port,
                 options.tls ? " (TLS)" : "", options.clientId);
    return true;
}

// The order matters: the disconnect lets the network loop end, loop_stop then waits for the
// thread, and only after that may the client and the block used by its callbacks be freed.
// Messages still in `waiting` are lost with the block. A second call does nothing.
void MqttClient::Stop() {
    if (!m_mosq) return;
    mosquitto_disconnect(m_mosq);
    if (m_loopRunning) mosquitto_loop_stop(m_mosq, false);
    m_loopRunning = false;
    mosquitto_destroy(m_mosq);
    m_mosq = nullptr;
    m_shared.reset();
    // Work posted before the thread ended may still sit in the queue; the changed number makes it
    // drop itself.
    ++m_generation;
    m_state = MqttState::Idle;
}

// Does nothing while there is no block. Under the mutex a new filter is either seen in the list by
// OnConnectThunk or, if `connected` is already set, sent from here, so it cannot fall between the
// two.
void MqttClient::Subscribe(const std::string& topicFilter) {
    if (!m_shared) return;
    std::lock_guard<std::mutex> lock(m_shared->mutex);
    for (const std::string& s : m_shared->subscriptions)
        if (s == topicFilter) return;
    m_shared->subscriptions.push_back(topicFilter);
    if (m_shared->connected) mosquitto_subscribe(m_mosq, nullptr, topicFilter.c_str(), kQos);
}

// True means the message was taken by the library or put aside, not that the broker has it.
bool MqttClient::Publish(const std::string& topic, const std::string& payload, bool retain) {
    if (!m_shared || !m_mosq) return false;
    std::lock_guard<std::mutex> lock(m_shared->mutex);
    if (m_shared->connected) {
        int rc = mosquitto_publish(m_mosq, nullptr, topic.c_str(), static_cast<int>(payload.size()),
                                   payload.data(), kQos, retain);
        if (rc == MOSQ_ERR_SUCCESS) return true;
        // The connection can be lost before OnDisconnectThunk has cleared the flag; such a message
        // joins the waiting ones instead of failing.
        if (rc != MOSQ_ERR_NO_CONN) {
            spdlog::warn("online: a message to {} was refused: {}", topic, mosquitto_strerror(rc));
            return false;
        }
    }
    // With 256 waiting, the new message takes the place of the oldest and the call still returns
    // true.
    if (m_shared->waiting.size() >= kMaxWaiting) {
        spdlog::warn("online: {} messages wait for the broker; the oldest is dropped", kMaxWaiting);
        m_shared->waiting.erase(m_shared->waiting.begin());
    }
    m_shared->waiting.push_back({topic, payload, retain});
    return true;
}

// Called on the network thread. The lambda holds copies, because the block may be freed before the
// queue runs it, and touches the client only after checking that it exists and is still in the
// same session.
void MqttClient::PostState(Shared* shared, MqttState state, bool sessionPresent, std::string why) {
    shared->queue->Post([owner = shared->owner, generation = shared->generation, state, sessionPresent,
                         why = std::move(why)] {
        auto alive = owner.lock();
        if (!alive || (*alive)->m_generation != generation) return;
        MqttClient* self = *alive;
        self->m_state = state;
        if (self->m_onState) self->m_onState(state, sessionPresent, why);
    });
}

void MqttClient::OnConnectThunk(mosquitto* mosq, void* obj, int rc, int flags) {
    auto* shared = static_cast<Shared*>(obj);
    if (rc != 0) {
        // Refused by the broker (bad user or password, not authorised): it
        // would refuse every retry alike, so this is said once and is final.
        std::string why = mosquitto_connack_string(rc);
        // After our own disconnect the library reports rc 0, which OnDisconnectThunk does not
        // post, so Failed stays the last state.
        PostState(shared, MqttState::Failed, false, why);
        mosquitto_disconnect(mosq);
        return;
    }
    std::vector<MqttMessage> waiting;
    {
        // One lock covers the flag and both lists: a Publish from the main thread either lands in
        // `waiting` before it is sent here or goes out directly afterwards, so newer messages do
        // not overtake older ones.
        std::lock_guard<std::mutex> lock(shared->mutex);
        shared->connected = true;
        // Repeated even when the broker kept the session; by MQTT's rules the same filter replaces
        // the old subscription and its retained messages are sent again.
        for (const std::string& s : shared->subscriptions)
            mosquitto_subscribe(mosq, nullptr, s.c_str(), kQos);
        for (const MqttMessage& m : shared->waiting)
            mosquitto_publish(mosq, nullptr, m.topic.c_str(), static_cast<int>(m.payload.size()),
                              m.payload.data(), kQos, m.retained);
        shared->waiting.clear();
    }
    // MQTT 3.1.1's connect acknowledgement: bit 0 says the broker kept our session.
    PostState(shared, MqttState::Connected, (flags & 1) != 0, "");
}

void MqttClient::OnDisconnectThunk(mosquitto*, void* obj, int rc) {
    auto* shared = static_cast<Shared*>(obj);
    {
        // From here on Publish puts messages aside until the next connection.
        std::lock_guard<std::mutex> lock(shared->mutex);
        shared->connected = false;
    }
    // rc 0: our own goodbye; anything else a lost connection, retried by the thread.
    if (rc != 0) PostState(shared, MqttState::Disconnected, false, "the connection to the broker was lost");
}

void MqttClient::OnMessageThunk(mosquitto*, void* obj, const mosquitto_message* message) {
    auto* shared = static_cast<Shared*>(obj);
    if (!message || !message->topic) return;
    // A payload of exactly maxPayload still passes. The counter is atomic because Oversized reads
    // it from another thread.
    if (message->payloadlen < 0 || static_cast<size_t>(message->payloadlen) > shared->maxPayload) {
        shared->oversized->fetch_add(1);
        spdlog::warn("online: dropped a message of {} bytes on {} (at most {} are read)", message->payloadlen,
                     message->topic, shared->maxPayload);
        return;
    }
    // libmosquitto frees the message once the callback returns, so the posted work needs a copy of
    // its own.
    MqttMessage copy;
    copy.topic = message->topic;
    copy.payload.assign(static_cast<const char*>(message->payload), static_cast<size_t>(message->payloadlen));
    copy.retained = message->retain;
    shared->queue->Post([owner = shared->owner, generation = shared->generation, copy = std::move(copy)] {
        auto alive = owner.lock();
        if (!alive || (*alive)->m_generation != generation) return;
        MqttClient* self = *alive;
        if (self->m_onMessage) self->m_onMessage(copy);
    });
}

}  // namespace engine
