#pragma once
// The game's connection to an MQTT broker (libmosquitto), for matches against
// a friend on another computer. libmosquitto runs its own network thread
// (mosquitto_loop_start): it connects, keeps the connection alive, reconnects
// after a drop with a growing delay, and re-sends unacknowledged messages.
// Nothing of the game runs on that thread: every message and every change of
// the connection is posted to the engine's main-thread queue and handed to
// the game's handlers there, at the start of a frame.
//
// What an online match needs from the broker, set up here once:
//   - a persistent session (clean session off, a stable client id): the
//     broker keeps the subscriptions and the QoS 1 messages sent meanwhile
//     while this side is away, and hands them over when it comes back;
//   - QoS 1 for every message, so none is lost (a duplicate may come, and the
//     protocol above drops it by its turn number);
//   - retained messages, which the broker keeps per topic for whoever
//     subscribes later (a match's last state, a player's presence);
//   - a last will, which the broker publishes for this client when its
//     connection dies without a goodbye (the game killed, the cable pulled).
//
// Everything that arrives is untrusted: a payload larger than maxPayload is
// dropped here, before it is copied for the main thread, and logged.
#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/MainThreadQueue.h"

struct mosquitto;
struct mosquitto_message;

namespace engine {

struct MqttWill {
    std::string topic;  // empty: no will
    std::string payload;
    bool retain = true;
};

struct MqttOptions {
    std::string host = "localhost";
    int port = 1883;
    bool tls = false;  // verified against the system's CA store
    std::string user;  // empty: anonymous
    std::string password;
    std::string clientId;  // stable across runs for a persistent session
    bool cleanSession = false;
    int keepAliveSeconds = 5;  // the broker declares us gone after 1.5 times this
    unsigned reconnectDelaySeconds = 1;
    unsigned reconnectDelayMaxSeconds = 4;
    size_t maxPayload = 64 * 1024;
    MqttWill will;
};

struct MqttMessage {
    std::string topic;
    std::string payload;
    bool retained = false;
};

enum class MqttState { Idle, Connecting, Connected, Disconnected, Failed };

class MqttClient {
public:
    using MessageHandler = std::function<void(const MqttMessage&)>;
    // connected, whether the broker still had our session, and why not when not.
    using StateHandler = std::function<void(MqttState state, bool sessionPresent, const std::string& why)>;

    explicit MqttClient(MainThreadQueuePtr queue);
    // Stops the network thread; no handler runs after it returns.
    ~MqttClient();
    MqttClient(const MqttClient&) = delete;
    MqttClient& operator=(const MqttClient&) = delete;

    // Handlers run on the main thread (set them before Start).
    void OnMessage(MessageHandler handler) { m_onMessage = std::move(handler); }
    void OnState(StateHandler handler) { m_onState = std::move(handler); }

    // Starts connecting; false (with the reason in *error) when the options
    // are refused before anything is sent: no library, a host that is not on
    // this machine while loopback-only, a bad port or client id.
    bool Start(const MqttOptions& options, std::string* error);
    // Says goodbye (the will is not sent) and stops the network thread.
    void Stop();

    // Subscriptions are kept and made again on every connection.
    void Subscribe(const std::string& topicFilter);
    // QoS 1. While disconnected the message waits in libmosquitto's queue and
    // goes out on reconnection; false when it was refused outright.
    bool Publish(const std::string& topic, const std::string& payload, bool retain = false);

    MqttState State() const { return m_state; }
    bool Connected() const { return m_state == MqttState::Connected; }
    const MqttOptions& Options() const { return m_options; }
    // Messages dropped on arrival for their size.
    size_t Oversized() const { return m_oversized.load(); }

    // Test and headless runs: refuse every broker not on the loopback interface.
    static void SetLoopbackOnly(bool on);
    static bool LoopbackOnly();
    static bool IsLoopbackHost(const std::string& host);

private:
    // What the network thread's callbacks reach; the main thread's handlers
    // only through posted work, which checks that `owner` still lives first.
    // The mutex guards the fields below it.
    struct Shared {
        MainThreadQueuePtr queue;
        std::weak_ptr<MqttClient*> owner;
        unsigned generation = 0;  // of the Start that made it: work of an earlier one is dropped
        size_t maxPayload = 0;
        std::atomic<size_t>* oversized = nullptr;
        std::mutex mutex;
        bool connected = false;
        std::vector<std::string> subscriptions;
        std::vector<MqttMessage> waiting;  // published while the connection was down
    };
    static void OnConnectThunk(mosquitto* mosq, void* obj, int rc, int flags);
    static void OnDisconnectThunk(mosquitto* mosq, void* obj, int rc);
    static void OnMessageThunk(mosquitto* mosq, void* obj, const mosquitto_message* message);
    static void PostState(Shared* shared, MqttState state, bool sessionPresent, std::string why);

    MainThreadQueuePtr m_queue;
    MqttOptions m_options;
    mosquitto* m_mosq = nullptr;
    bool m_loopRunning = false;
    std::unique_ptr<Shared> m_shared;
    std::shared_ptr<MqttClient*> m_alive;  // posted work holds a weak_ptr to it
    MqttState m_state = MqttState::Idle;
    unsigned m_generation = 0;
    std::atomic<size_t> m_oversized{0};
    MessageHandler m_onMessage;
    StateHandler m_onState;
};

}  // namespace engine
