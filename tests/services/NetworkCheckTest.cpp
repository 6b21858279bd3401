// The connectivity probe against a real server on the loopback interface.
// Frames are stepped one at a time and, between frames, the test waits until
// the client has nothing in flight, so every reply lands in a known frame and
// the cycles replay exactly.
#include <gtest/gtest.h>
#include <spdlog/sinks/ringbuffer_sink.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

#include "engine/Engine.h"
#include "services/NetworkCheck.h"
#include "support/LoopbackServer.h"

namespace {

using testsupport::LoopbackServer;

enum class Reply { Answer, Fail, Hold };

class NetworkCheckTest : public ::testing::Test {
protected:
    void SetUp() override {
        server.Route("/check", [this](const httplib::Request&, httplib::Response& res) {
            switch (reply.load()) {
                case Reply::Answer:
                    res.set_content("pong", "text/plain");
                    break;
                case Reply::Fail:
                    res.status = 503;
                    break;
                case Reply::Hold:
                    ++held;
                    server.WaitAtGate();
                    res.set_content("late pong", "text/plain");
                    break;
            }
        });
        server.Start();
        NetworkCheck::RespTime = 0;
        NetworkCheck::Speed = 0;  // creation must set it to 1

        eng.BeginBuild();
        probe = eng.CreateObject("GS")->AddComponent<NetworkCheck>();
        probe->BaseURL = server.Url("/");
        probe->web = &client;
        probe->reachability = [this] { return network.load(); };
        eng.EndBuild();
    }

    // Runs whole frames up to `seconds` of real (unscaled) time since the start.
    void RunTo(double seconds, bool settled = true) {
        while (eng.GetTime().realTime < seconds) {
            eng.RunFrames(1);
            if (settled) client.WaitIdle(10);
        }
    }

    struct State {
        float respTime;
        int speed;
        int misses;
    };
    void ExpectState(const State& s) {
        EXPECT_EQ(NetworkCheck::RespTime, s.respTime);
        EXPECT_EQ(NetworkCheck::Speed, s.speed);
        EXPECT_EQ(probe->MissCounter, s.misses);
    }

    LoopbackServer server;
    engine::WebClient client;
    engine::Engine eng;
    std::atomic<Reply> reply{Reply::Answer};
    std::atomic<bool> network{true};
    std::atomic<int> held{0};  // requests the server is holding
    NetworkCheck* probe = nullptr;
};

// A cycle starts its request as the one before is evaluated: 2 s after the
// start, then every 2 s. What the server or the device does for cycle i is set
// just before it starts; its outcome is read just after it is evaluated.
constexpr double kMargin = 0.05;
double CycleEnd(int i) {
    return 4.0 + 2.0 * i;
}

TEST_F(NetworkCheckTest, NoNetworkReportedSendsNothing) {
    network = false;
    RunTo(12);
    EXPECT_EQ(server.Hits("/check"), 0);
    ExpectState({0, 1, 0});
}

TEST_F(NetworkCheckTest, MissesThenReplyThenNoNetwork) {
    auto ring = std::make_shared<spdlog::sinks::ringbuffer_sink_mt>(64);
    spdlog::default_logger()->sinks().push_back(ring);

    struct Cycle {
        Reply reply;
        bool network;
        State after;
    };
    const Cycle cycles[] = {
        {Reply::Answer, true, {0, 1, 0}},     // answered
        {Reply::Fail, true, {100, 1, 1}},     // RespTime is 100 from the first miss
        {Reply::Fail, true, {100, 1, 2}},     // two misses are tolerated
        {Reply::Fail, true, {100, 0, 3}},     // the third drops Speed
        {Reply::Answer, true, {0, 1, 0}},     // one reply: good again
        {Reply::Fail, true, {100, 1, 1}},     //
        {Reply::Answer, false, {100, 1, 1}},  // no network: no request, nothing changes
    };
    const int n = static_cast<int>(std::size(cycles));
    reply = cycles[0].reply;
    network = cycles[0].network;
    for (int i = 0; i < n; ++i) {
        SCOPED_TRACE(i);
        RunTo(CycleEnd(i) - kMargin);
        if (i + 1 < n) {
            reply = cycles[i + 1].reply;
            network = cycles[i + 1].network;
        }
        RunTo(CycleEnd(i) + kMargin);
        ExpectState(cycles[i].after);
    }
    EXPECT_EQ(server.Hits("/check"), n - 1);

    int poor = 0, good = 0;
    for (const std::string& line : ring->last_formatted()) {
        poor += line.find("connection: poor") != std::string::npos;
        good += line.find("connection: good") != std::string::npos;
    }
    EXPECT_EQ(poor, 1);  // once per change, not once per cycle
    EXPECT_EQ(good, 1);
    auto& sinks = spdlog::default_logger()->sinks();
    sinks.erase(std::remove(sinks.begin(), sinks.end(), ring), sinks.end());
}

TEST_F(NetworkCheckTest, NoNetworkWhilePoorKeepsItPoor) {
    reply = Reply::Fail;
    RunTo(CycleEnd(2) - kMargin);
    network = false;
    RunTo(CycleEnd(2) + kMargin);
    ExpectState({100, 0, 3});
    RunTo(CycleEnd(6));
    ExpectState({100, 0, 3});
    EXPECT_EQ(server.Hits("/check"), 3);
    network = true;
    reply = Reply::Answer;
    RunTo(CycleEnd(6) + 3.5);  // the next poll, then a whole answered cycle
    ExpectState({0, 1, 0});
}

TEST_F(NetworkCheckTest, SlowReplyCountsInTheCycleItFinishes) {
    reply = Reply::Hold;
    server.CloseGate();
    RunTo(CycleEnd(0) + kMargin, false);  // the first cycle's request is still held
    ExpectState({100, 1, 1});
    RunTo(CycleEnd(1) + kMargin, false);  // the second started none: it waits on the first
    ExpectState({100, 1, 2});
    EXPECT_EQ(client.InFlight(), 1);
    for (int i = 0; i < 30000 && held < 1; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_EQ(held, 1);
    reply = Reply::Fail;  // from now on only the late reply can answer
    server.OpenGate();
    ASSERT_TRUE(client.WaitIdle(30));
    RunTo(CycleEnd(2) + kMargin);  // the late reply answers the cycle it finished in
    ExpectState({0, 1, 0});
    RunTo(CycleEnd(3) + kMargin);  // and the next cycle asks again
    ExpectState({100, 1, 1});
    EXPECT_EQ(server.Hits("/check"), 3);  // the held one, then one a cycle again
}

// A server that takes the request and never answers: a minute of cycles
// holds one request open, not one more every cycle, and every cycle is a miss.
TEST_F(NetworkCheckTest, SilentServerHoldsOneRequestAtATime) {
    reply = Reply::Hold;
    server.CloseGate();
    int most = 0;
    while (eng.GetTime().realTime < CycleEnd(29) + kMargin) {
        eng.RunFrames(1);
        most = std::max(most, client.InFlight());
    }
    EXPECT_EQ(most, 1);
    ExpectState({100, 0, 30});
    // The waiting request is looked at now and then, not every frame: the
    // window loop may sleep between (a wait for the next frame would keep an
    // idle window drawing at full rate while the server keeps still).
    EXPECT_GT(eng.SecondsUntilWork(), 0.0);
    for (int i = 0; i < 30000 && held < 1; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(held, 1);
    server.OpenGate();
    ASSERT_TRUE(client.WaitIdle(30));
    EXPECT_EQ(server.Hits("/check"), 1);
}

}  // namespace
