// The broker connection against a real mosquitto of the test's own: messages
// reach the handlers on the main thread only, retained ones reach a late
// subscriber, a persistent session keeps what was sent while its client was
// away, a broker restart is survived by both sides, and a payload past the
// limit never reaches the game.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "backends/os/MqttClient.h"
#include "support/MosquittoBroker.h"

namespace {

using engine::MqttClient;
using engine::MqttMessage;
using engine::MqttOptions;
using engine::MqttState;
using testsupport::MosquittoBroker;

// Costs time only when a test fails, since WaitFor returns as soon as its condition holds.
constexpr double kPatienceSeconds = 20.0;

// Broker and queue belong to the fixture while each Side is a local of the test body, so the
// clients are destroyed before the broker they talk to.
class MqttClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(MosquittoBroker::Installed()) << "scripts/install-deps installs mosquitto";
        ASSERT_TRUE(broker.Start()) << broker.Log();
    }

    // The broker files a session under the client id, so tests that want the same session back
    // must pass the same id.
    MqttOptions Options(const std::string& id) const {
        MqttOptions o;
        o.host = broker.Host();
        o.port = broker.Port();
        o.clientId = id;
        return o;
    }

    // One side: the client and everything its handlers saw, checked to run on this thread.
    struct Side {
        // The handlers capture this, so a Side must stay where it was built. They are set before
        // Start, so the first connection is counted too.
        explicit Side(const engine::MainThreadQueuePtr& q) : client(q) {
            client.OnMessage([this](const MqttMessage& m) {
                EXPECT_EQ(std::this_thread::get_id(), mainThread);
                received.push_back(m);
            });
            client.OnState([this](MqttState s, bool present, const std::string&) {
                EXPECT_EQ(std::this_thread::get_id(), mainThread);
                if (s == MqttState::Connected) {
                    ++connections;
                    sessionPresent = present;
                }
            });
        }
        MqttClient client;
        std::vector<MqttMessage> received;
        int connections = 0;
        bool sessionPresent = false;
        // Whichever thread builds the Side counts as the main one.
        std::thread::id mainThread = std::this_thread::get_id();
    };

    // Drains the main-thread queue until `done`, for at most kPatienceSeconds of wall time.
    template <class F>
    bool WaitFor(F done) {
        auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(kPatienceSeconds);
        while (std::chrono::steady_clock::now() < until) {
            // Handlers run inside this call, on the calling thread, so the condition is tested
            // only after it and needs no lock on what the handlers wrote.
            queue->Drain();
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        // Picks up what arrived during the last sleep, after the deadline had passed.
        queue->Drain();
        return done();
    }

    // A failed ASSERT leaves only this function, so callers wrap it in ASSERT_NO_FATAL_FAILURE to
    // end the test as well.
    void Connect(Side& side, const MqttOptions& options) {
        std::string error;
        ASSERT_TRUE(side.client.Start(options, &error)) << error;
        // Reading the count after Start misses nothing: it changes only in a drain, and the next
        // drain is in WaitFor.
        int before = side.connections;
        ASSERT_TRUE(WaitFor([&] { return side.connections > before; })) << broker.Log();
    }

    MosquittoBroker broker;
    engine::MainThreadQueuePtr queue = std::make_shared<engine::MainThreadQueue>();
};

TEST_F(MqttClientTest, MessagesAndRetainedOnesArriveOnTheMainThread) {
    Side a(queue), b(queue);
    ASSERT_NO_FATAL_FAILURE(Connect(a, Options("side-a")));
    ASSERT_NO_FATAL_FAILURE(Connect(b, Options("side-b")));
    ASSERT_TRUE(b.client.Publish("m/state", "kept", /*retain=*/true));
    // The broker keeps it before the other side asks: the publisher's own
    // later subscription, on the same connection, is answered with it kept.
    b.client.Subscribe("m/state");
    ASSERT_TRUE(WaitFor([&] { return b.received.size() == 1; }));
    ASSERT_TRUE(b.received[0].retained);

    a.client.Subscribe("m/stream");
    a.client.Subscribe("m/state");
    ASSERT_TRUE(WaitFor([&] { return a.received.size() == 1; }));
    EXPECT_EQ(a.received[0].payload, "kept");
    EXPECT_TRUE(a.received[0].retained);

    // With the retained message already at index 0, these three take 1 to 3 and bring the size to
    // 4.
    for (const char* text : {"one", "two", "three"}) b.client.Publish("m/stream", text);
    ASSERT_TRUE(WaitFor([&] { return a.received.size() == 4; }));
    EXPECT_EQ(a.received[1].payload, "one");
    EXPECT_EQ(a.received[3].payload, "three");
    EXPECT_FALSE(a.received[3].retained);
    // Nothing is handed over outside a drain of the queue.
    b.client.Publish("m/stream", "four");
    // Gives the message time to arrive and wait in the queue; the count must stay at 4 until
    // WaitFor drains it.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(a.received.size(), 4u);
    ASSERT_TRUE(WaitFor([&] { return a.received.size() == 5; }));
}

TEST_F(MqttClientTest, APersistentSessionGetsWhatWasSentWhileItWasAway) {
    Side a(queue), b(queue);
    ASSERT_NO_FATAL_FAILURE(Connect(a, Options("away-a")));
    a.client.Subscribe("m/stream");
    // The condition is true at once, so this amounts to a single drain.
    ASSERT_TRUE(WaitFor([&] { return true; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));  // the subscription reaches the broker
    a.client.Stop();

    ASSERT_NO_FATAL_FAILURE(Connect(b, Options("away-b")));
    for (const char* text : {"shot 1", "shot 2", "shot 3"}) b.client.Publish("m/stream", text);
    // Lets the broker take in all three shots before the next run connects, so that they come from
    // the stored session and not live.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));

    Side again(queue);  // a new run of the game, with the same client id
    // There is no new Subscribe: the shots can only arrive because the broker kept the
    // subscription with the session.
    ASSERT_NO_FATAL_FAILURE(Connect(again, Options("away-a")));
    EXPECT_TRUE(again.sessionPresent);
    ASSERT_TRUE(WaitFor([&] { return again.received.size() == 3; }));
    EXPECT_EQ(again.received[0].payload, "shot 1");
    EXPECT_EQ(again.received[2].payload, "shot 3");
}

TEST_F(MqttClientTest, BothSidesReconnectAfterTheBrokerRestartsAndNothingIsLost) {
    Side a(queue), b(queue);
    ASSERT_NO_FATAL_FAILURE(Connect(a, Options("restart-a")));
    ASSERT_NO_FATAL_FAILURE(Connect(b, Options("restart-b")));
    a.client.Subscribe("m/stream");
    // Without this pause "before" could reach the broker ahead of the subscription and be
    // delivered to nobody.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    b.client.Publish("m/stream", "before");
    ASSERT_TRUE(WaitFor([&] { return a.received.size() == 1; }));

    broker.Stop();
    // Both clients must have noticed the loss first, or the next publish would not test sending
    // while disconnected.
    ASSERT_TRUE(WaitFor([&] { return !a.client.Connected() && !b.client.Connected(); }));
    EXPECT_TRUE(b.client.Publish("m/stream", "while down"));
    ASSERT_TRUE(broker.Start()) << broker.Log();

    // One connection from Connect and one made by the client itself, as the test never calls Start
    // again.
    ASSERT_TRUE(WaitFor([&] { return a.connections == 2 && b.connections == 2; })) << broker.Log();
    ASSERT_TRUE(WaitFor([&] { return a.received.size() == 2; }));
    EXPECT_EQ(a.received[1].payload, "while down");
    // Leaves time for a repeated delivery to show up as a third message.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    queue->Drain();
    EXPECT_EQ(a.received.size(), 2u) << "a message came twice";
}

TEST_F(MqttClientTest, APayloadPastTheLimitNeverReachesTheGame) {
    Side a(queue), b(queue);
    MqttOptions small = Options("limit-a");
    small.maxPayload = 1024;
    ASSERT_NO_FATAL_FAILURE(Connect(a, small));
    ASSERT_NO_FATAL_FAILURE(Connect(b, Options("limit-b")));
    a.client.Subscribe("m/stream");
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    // One byte past the limit, then exactly at it. The large one goes first on the same topic, so
    // once the 'y' payload is here the other has already been dealt with.
    b.client.Publish("m/stream", std::string(1025, 'x'));
    b.client.Publish("m/stream", std::string(1024, 'y'));
    ASSERT_TRUE(WaitFor([&] { return a.received.size() == 1; }));
    EXPECT_EQ(a.received[0].payload[0], 'y');
    EXPECT_EQ(a.client.Oversized(), 1u);
}

TEST(MqttClientOptionsTest, RefusedBeforeAnythingIsSent) {
    auto queue = std::make_shared<engine::MainThreadQueue>();
    // Each case spoils one field and keeps the others valid, so the refusal can be traced to it.
    // Port 70000 cut to 16 bits would be 4464, a usable port, so the range has to be checked
    // before any narrowing.
    struct Case {
        const char* name;
        const char* host;
        int port;
        const char* id;
    } cases[] = {
        {.name = "a host off this machine in a test run", .host = "broker.example", .port = 1883, .id = "x"},
        {.name = "a private address", .host = "10.0.0.1", .port = 1883, .id = "x"},
        {.name = "port 0", .host = "127.0.0.1", .port = 0, .id = "x"},
        {.name = "port past 65535", .host = "127.0.0.1", .port = 70000, .id = "x"},
        {.name = "an empty client id", .host = "127.0.0.1", .port = 1883, .id = ""},
        {.name = "a client id with a slash", .host = "127.0.0.1", .port = 1883, .id = "a/b"},
        {.name = "no host", .host = "", .port = 1883, .id = "x"},
    };
    // The first two cases are refused only under this restriction; without it the client might try
    // to reach those hosts, so the test stops here.
    ASSERT_TRUE(MqttClient::LoopbackOnly()) << "the test environment keeps brokers on loopback";
    for (const Case& c : cases) {
        MqttClient client(queue);
        MqttOptions o;
        o.host = c.host;
        o.port = c.port;
        o.clientId = c.id;
        std::string error;
        EXPECT_FALSE(client.Start(o, &error)) << c.name;
        EXPECT_FALSE(error.empty()) << c.name;
        EXPECT_EQ(client.State(), MqttState::Idle) << c.name;
    }
    EXPECT_TRUE(MqttClient::IsLoopbackHost("127.0.0.1"));
    EXPECT_TRUE(MqttClient::IsLoopbackHost("127.3.2.1"));
    EXPECT_TRUE(MqttClient::IsLoopbackHost("::1"));
    EXPECT_TRUE(MqttClient::IsLoopbackHost("localhost"));
    EXPECT_FALSE(MqttClient::IsLoopbackHost("128.0.0.1"));
    EXPECT_FALSE(MqttClient::IsLoopbackHost("localhost.example"));
}

}  // namespace
