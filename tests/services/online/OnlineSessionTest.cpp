// Two sides of an online match meeting through a real broker of the test's
// own, and what stands between the network and the game: a wrong code, a
// full match, another protocol version, and a table of hostile messages
// posted on the match's topics by a third client, none of which reaches the
// game, while the other player's good shot does.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "services/online/OnlineSession.h"
#include "support/MosquittoBroker.h"

namespace {

using namespace online;
using testsupport::MosquittoBroker;

constexpr double kPatienceSeconds = 20.0;

double Now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

struct Side {
    Side(const engine::MainThreadQueuePtr& q, SessionConfig config) : session(q, std::move(config)) {
        session.OnGame([this](const Message& m) { game.push_back(m); });
        session.OnEvent([this](SessionEvent e, const std::string& detail) {
            events.push_back(e);
            details.push_back(detail);
        });
    }
    bool Saw(SessionEvent e) const { return std::find(events.begin(), events.end(), e) != events.end(); }
    OnlineSession session;
    std::vector<Message> game;
    std::vector<SessionEvent> events;
    std::vector<std::string> details;
};

class OnlineSessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(MosquittoBroker::Installed());
        ASSERT_TRUE(broker.Start()) << broker.Log();
    }

    SessionConfig Config(Role role, const MatchCode& code) const {
        SessionConfig c;
        c.role = role;
        c.code = code;
        c.broker.host = broker.Host();
        c.broker.port = broker.Port();
        c.rules = 1;
        c.skins = {.striker = 2, .tokan = 1, .board = 3};
        c.joinWaitSeconds = 1.5;
        return c;
    }

    template <class F>
    bool WaitFor(F done, std::vector<OnlineSession*> sessions = {}) {
        auto until = Now() + kPatienceSeconds;
        while (Now() < until) {
            queue->Drain();
            for (OnlineSession* s : sessions) s->Update(Now());
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        queue->Drain();
        return done();
    }

    // Lets everything in flight arrive and be handed over.
    void Settle(double seconds = 0.4) {
        auto until = Now() + seconds;
        while (Now() < until) {
            queue->Drain();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

    void Meet(Side& host, Side& guest) {
        std::string error;
        ASSERT_TRUE(host.session.Start(&error)) << error;
        ASSERT_TRUE(WaitFor([&] { return host.Saw(SessionEvent::Connected); }));
        ASSERT_TRUE(guest.session.Start(&error)) << error;
        ASSERT_TRUE(WaitFor([&] { return host.session.Met() && guest.session.Met(); }, {&guest.session}))
            << broker.Log();
    }

    MosquittoBroker broker;
    engine::MainThreadQueuePtr queue = std::make_shared<engine::MainThreadQueue>();
    MatchCode code = MatchCode::FromBits(0xABCDE12345ULL);
};

TEST_F(OnlineSessionTest, TheGuestMeetsTheHostAndPlaysItsRulesAndSkins) {
    Side host(queue, Config(Role::Host, code));
    SessionConfig guestConfig = Config(Role::Guest, code);
    guestConfig.rules = 0;
    guestConfig.skins = {};
    Side guest(queue, guestConfig);
    ASSERT_NO_FATAL_FAILURE(Meet(host, guest));
    EXPECT_TRUE(host.Saw(SessionEvent::Admitted));
    EXPECT_TRUE(guest.Saw(SessionEvent::Admitted));
    EXPECT_EQ(host.session.OtherId(), guest.session.PeerId());
    EXPECT_EQ(guest.session.OtherId(), host.session.PeerId());
    EXPECT_EQ(guest.session.Rules(), 1);
    EXPECT_EQ(guest.session.MatchSeed(), host.session.MatchSeed())
        << "both tables start from the host's seed";
    EXPECT_EQ(guest.session.HostSkins(), (Skins{.striker = 2, .tokan = 1, .board = 3}));
    EXPECT_EQ(host.session.MySide(), 0);
    EXPECT_EQ(guest.session.MySide(), 1);

    // The host shoots turn 0; the guest takes it once, however often it comes.
    guest.session.ExpectTurn(0, 0);
    WireIntent shot{.side = 0, .slider = 0.25f, .dx = 0.6f, .dy = 0.8f, .strength = 0.9f};
    host.session.SendIntent(0, shot);
    host.session.SendIntent(0, shot);
    ASSERT_TRUE(WaitFor([&] { return guest.game.size() == 1; }));
    Settle();
    ASSERT_EQ(guest.game.size(), 1u);
    EXPECT_EQ(guest.game[0].intent.slider, 0.25f);
    // The second intent (and a welcome after the hello that already named the guest).
    EXPECT_GE(guest.session.Dropped(DropReason::Repeat), 1u);
    EXPECT_EQ(guest.session.DroppedTotal(), guest.session.Dropped(DropReason::Repeat));
}

TEST_F(OnlineSessionTest, AWrongCodeAndAFullMatchAreToldToTheGuest) {
    Side host(queue, Config(Role::Host, code));
    Side guest(queue, Config(Role::Guest, code));
    ASSERT_NO_FATAL_FAILURE(Meet(host, guest));

    Side third(queue, Config(Role::Guest, code));
    std::string error;
    ASSERT_TRUE(third.session.Start(&error));
    ASSERT_TRUE(WaitFor([&] { return third.Saw(SessionEvent::MatchFull); }, {&third.session}));
    EXPECT_FALSE(third.session.Met());
    EXPECT_EQ(host.session.OtherId(), guest.session.PeerId()) << "the host kept its guest";

    Side lost(queue, Config(Role::Guest, MatchCode::FromBits(0x1111111111ULL)));
    ASSERT_TRUE(lost.session.Start(&error));
    ASSERT_TRUE(WaitFor([&] { return lost.Saw(SessionEvent::NoSuchMatch); }, {&lost.session}));
    EXPECT_FALSE(lost.session.Met());
}

TEST_F(OnlineSessionTest, AHostOfAnotherVersionIsRefusedOnBothSides) {
    // A host of a later version, spoken by hand.
    engine::MqttClient future(queue);
    std::vector<engine::MqttMessage> heard;
    future.OnMessage([&](const engine::MqttMessage& m) { heard.push_back(m); });
    engine::MqttOptions o;
    o.host = broker.Host();
    o.port = broker.Port();
    o.clientId = "future-host";
    std::string error;
    ASSERT_TRUE(future.Start(o, &error)) << error;
    ASSERT_TRUE(WaitFor([&] { return future.Connected(); }));
    future.Subscribe(code.TopicPrefix() + "/guest");
    future.Publish(code.TopicPrefix() + "/host/presence",
                   R"({"v":2,"type":"hello","from":"00000000000000ff","match":")" + code.Canonical() +
                       R"(","rules":0,"colour":"teal"})",
                   true);
    Settle(0.2);

    Side guest(queue, Config(Role::Guest, code));
    ASSERT_TRUE(guest.session.Start(&error));
    ASSERT_TRUE(WaitFor([&] { return guest.Saw(SessionEvent::VersionRefused); }, {&guest.session}));
    EXPECT_EQ(guest.details.back(), "2");
    ASSERT_TRUE(WaitFor([&] { return !heard.empty(); }));
    ParseResult refusal = Parse(heard.back().payload);
    ASSERT_TRUE(refusal.message);
    EXPECT_EQ(refusal.message->type, MessageType::Refuse);
    EXPECT_EQ(refusal.message->to, "00000000000000ff");
    EXPECT_EQ(refusal.message->peerVersion, kProtocolVersion);
}

TEST_F(OnlineSessionTest, HostileMessagesOnTheMatchsTopicsNeverReachTheGame) {
    Side host(queue, Config(Role::Host, code));
    Side guest(queue, Config(Role::Guest, code));
    ASSERT_NO_FATAL_FAILURE(Meet(host, guest));
    host.session.ExpectTurn(5, 1);  // the guest's turn, after five shots

    engine::MqttClient intruder(queue);
    engine::MqttOptions o;
    o.host = broker.Host();
    o.port = broker.Port();
    o.clientId = "intruder";
    std::string error;
    ASSERT_TRUE(intruder.Start(o, &error)) << error;
    ASSERT_TRUE(WaitFor([&] { return intruder.Connected(); }));

    const std::string g = guest.session.PeerId();
    const std::string third = "00000000deadbeef";
    auto intent = [](const std::string& from, const std::string& fields) {
        return R"({"v":1,"type":"intent","from":")" + from + R"(",)" + fields + "}";
    };
    const std::string good = R"("turn":5,"side":1,"slider":0.5,"dx":0,"dy":-1,"strength":0.8)";
    struct Case {
        const char* name;
        std::string payload;
        DropReason reason;
    } cases[] = {
        {.name = "not JSON", .payload = "{{{", .reason = DropReason::Unreadable},
        {.name = "binary", .payload = std::string("\x00\xff\x7f", 3), .reason = DropReason::Unreadable},
        {.name = "another version",
         .payload = R"({"v":9,"type":"intent","from":")" + g + "\"}",
         .reason = DropReason::Unreadable},
        {.name = "an intent for an earlier turn",
         .payload = intent(g, R"("turn":4,"side":1,"slider":0.5,"dx":0,"dy":-1,"strength":0.8)"),
         .reason = DropReason::WrongTurn},
        {.name = "an intent further ahead than any run of shots",
         .payload = intent(g, "\"turn\":" + std::to_string(5 + kMaxTurnsAhead + 1) +
                                  R"(,"side":1,"slider":0.5,"dx":0,"dy":-1,"strength":0.8)"),
         .reason = DropReason::WrongTurn},
        {.name = "a shot for the host's side",
         .payload = intent(g, R"("turn":5,"side":0,"slider":0.5,"dx":0,"dy":-1,"strength":0.8)"),
         .reason = DropReason::WrongSide},
        {.name = "a slider past its end",
         .payload = intent(g, R"("turn":5,"side":1,"slider":7,"dx":0,"dy":-1,"strength":0.8)"),
         .reason = DropReason::Unreadable},
        {.name = "a NaN strength",
         .payload = intent(g, R"("turn":5,"side":1,"slider":0.5,"dx":0,"dy":-1,"strength":NaN)"),
         .reason = DropReason::Unreadable},
        {.name = "a huge payload",
         .payload = intent(g, good + R"(,"x":")" + std::string(100000, 'A') + "\""),
         .reason = DropReason::Unreadable},
        {.name = "a third client's good shot",
         .payload = intent(third, good),
         .reason = DropReason::ThirdClient},
        {.name = "a third client's time-out",
         .payload = R"({"v":1,"type":"timeout","from":")" + third + R"(","turn":5})",
         .reason = DropReason::ThirdClient},
        {.name = "a resolution for a turn further ahead than any run",
         .payload = R"({"v":1,"type":"resolved","from":")" + g + R"(","turn":)" +
                    std::to_string(5 + kMaxTurnsAhead + 1) + R"(,"checksum":"0000000000000000"})",
         .reason = DropReason::WrongTurn},
    };
    const std::string topic = code.TopicPrefix() + "/guest";
    for (const Case& c : cases) {
        const size_t before = host.session.Dropped(c.reason);
        const size_t oversizedBefore = host.session.DroppedTotal();
        intruder.Publish(topic, c.payload);
        // A payload past the client's limit is dropped before it is read at all.
        const bool huge = c.payload.size() > kMaxMessageBytes;
        if (huge) {
            Settle();
            EXPECT_EQ(host.session.DroppedTotal(), oversizedBefore) << c.name;
        } else {
            ASSERT_TRUE(WaitFor([&] { return host.session.Dropped(c.reason) == before + 1; })) << c.name;
        }
        EXPECT_TRUE(host.game.empty()) << c.name;
    }
    // A third client joining is told the match is full, and the guest is still the guest.
    intruder.Publish(code.TopicPrefix() + "/guest/presence",
                     R"({"v":1,"type":"join","from":")" + third + "\"}");
    ASSERT_TRUE(WaitFor([&] { return host.session.Dropped(DropReason::ThirdClient) == 3; }));
    EXPECT_EQ(host.session.OtherId(), g);

    // The real guest's shot goes through.
    guest.session.SendIntent(5, {.side = 1, .slider = 0.5f, .dx = 0, .dy = -1, .strength = 0.8f});
    ASSERT_TRUE(WaitFor([&] { return host.game.size() == 1; }));
    EXPECT_EQ(host.game[0].type, MessageType::Intent);
    EXPECT_EQ(host.game[0].turn, 5);
}

// The other side's table plays its run of pocketing shots at once, so over a slow
// link its next shots come while this table still waits for the first: each is
// taken once, in order, to wait for its turn; behind or for this side's turn, not.
TEST_F(OnlineSessionTest, TheOtherSidesRunOfShotsIsTakenAheadOfItsTurns) {
    Side host(queue, Config(Role::Host, code));
    Side guest(queue, Config(Role::Guest, code));
    ASSERT_NO_FATAL_FAILURE(Meet(host, guest));
    host.session.ExpectTurn(5, 1);
    const WireIntent shot{.side = 1, .slider = 0.5f, .dx = 0, .dy = -1, .strength = 0.8f};
    for (int turn : {5, 6, 7, 8}) guest.session.SendIntent(turn, shot);
    guest.session.SendResolved(7, 42);
    guest.session.SendTimeout(9);
    ASSERT_TRUE(WaitFor([&] { return host.game.size() == 6; }));
    std::vector<std::pair<MessageType, int>> heard;
    for (const Message& m : host.game) heard.emplace_back(m.type, m.turn);
    EXPECT_EQ(heard, (std::vector<std::pair<MessageType, int>>{{MessageType::Intent, 5},
                                                               {MessageType::Intent, 6},
                                                               {MessageType::Intent, 7},
                                                               {MessageType::Intent, 8},
                                                               {MessageType::Resolved, 7},
                                                               {MessageType::Timeout, 9}}));

    // The host's table has caught up to turn 10, its own: the run's shots again, a
    // shot behind, and one that claims the host's turn are all refused.
    host.session.ExpectTurn(10, 0);
    const size_t repeats = host.session.Dropped(DropReason::Repeat);
    const size_t wrongTurn = host.session.Dropped(DropReason::WrongTurn);
    const size_t wrongSide = host.session.Dropped(DropReason::WrongSide);
    guest.session.SendIntent(6, shot);
    guest.session.SendIntent(10, shot);
    ASSERT_TRUE(WaitFor([&] {
        return host.session.Dropped(DropReason::Repeat) + host.session.Dropped(DropReason::WrongTurn) +
                   host.session.Dropped(DropReason::WrongSide) ==
               repeats + wrongTurn + wrongSide + 2;
    }));
    EXPECT_EQ(host.session.Dropped(DropReason::WrongSide), wrongSide + 1) << "turn 10 is the host's";
    EXPECT_EQ(host.game.size(), 6u);
}

TEST_F(OnlineSessionTest, AGuestWhoComesBackWithItsIdsPlaysOnAfterTheBrokerRestarted) {
    Side host(queue, Config(Role::Host, code));
    auto guest = std::make_unique<Side>(queue, Config(Role::Guest, code));
    ASSERT_NO_FATAL_FAILURE(Meet(host, *guest));
    const std::string guestId = guest->session.PeerId();

    // The guest's game closes, the broker is killed and started again: the
    // host reconnects by itself, and the guest's next run, with its saved
    // ids, plays on without meeting again.
    guest.reset();
    broker.Kill();
    ASSERT_TRUE(broker.Start()) << broker.Log();
    ASSERT_TRUE(WaitFor([&] { return host.session.BrokerConnected(); }));

    SessionConfig again = Config(Role::Guest, code);
    again.peerId = guestId;
    again.otherId = host.session.PeerId();
    Side back(queue, again);
    std::string error;
    ASSERT_TRUE(back.session.Start(&error));
    ASSERT_TRUE(WaitFor([&] { return back.session.BrokerConnected(); }));
    back.session.ExpectTurn(0, 0);
    host.session.SendIntent(0, {.side = 0, .slider = 0.5f, .dx = 0, .dy = 1, .strength = 0.5f});
    ASSERT_TRUE(WaitFor([&] { return back.game.size() == 1; })) << "the resumed guest hears the host";
}

}  // namespace

namespace {
size_t Count(const Side& s, SessionEvent e) {
    return static_cast<size_t>(std::count(s.events.begin(), s.events.end(), e));
}
}  // namespace

// A player who leaves says so on its stream and its presence, and its connection then
// ends, which the broker may pass on as its will: the other side hears the goodbye once,
// and the will after it changes nothing (the match is over, nobody to wait for).
TEST_F(OnlineSessionTest, AGoodbyeIsHeardOnceAndAWillAfterItSaysNothing) {
    Side host(queue, Config(Role::Host, code));
    Side guest(queue, Config(Role::Guest, code));
    ASSERT_NO_FATAL_FAILURE(Meet(host, guest));
    const std::string guestId = guest.session.PeerId();
    guest.session.Stop("claim", /*matchOver=*/false);
    ASSERT_TRUE(WaitFor([&] { return host.Saw(SessionEvent::PeerLeft); }));

    engine::MqttClient will(queue);
    engine::MqttOptions o;
    o.host = broker.Host();
    o.port = broker.Port();
    o.clientId = "willofguest";
    std::string error;
    ASSERT_TRUE(will.Start(o, &error)) << error;
    ASSERT_TRUE(WaitFor([&] { return will.Connected(); }));
    // What the broker publishes for a connection that died: the will, "gone".
    will.Publish(code.TopicPrefix() + "/guest/presence",
                 R"({"v":1,"type":"bye","from":")" + guestId + R"(","reason":"gone"})", true);
    Settle(0.6);
    EXPECT_EQ(Count(host, SessionEvent::PeerLeft), 1u);
    EXPECT_EQ(host.details[std::find(host.events.begin(), host.events.end(), SessionEvent::PeerLeft) -
                           host.events.begin()],
              "claim");
    EXPECT_EQ(Count(host, SessionEvent::PeerGone), 0u);
}
