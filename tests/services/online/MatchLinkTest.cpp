// Two sides of an online match turn by turn through a real broker, with
// stand-in tables: each side's shot reaches the other bit for bit and once,
// checksums that agree are counted as agreed with their round trip, and a
// table that disagrees is logged, counted on both sides and replaced on the
// guest by the host's state.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <thread>

#include "services/online/MatchLink.h"
#include "support/MosquittoBroker.h"

namespace {

using namespace online;
using testsupport::MosquittoBroker;

// The steady clock does not jump when the system time is changed, so deadlines hold and the round
// trips measured from these times cannot come out negative.
double Now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// A table that is only its checksum: each shot folds the intent's bits in.
struct StandInTable {
    uint64_t sum = 1469598103934665603ULL;
    // Each float's bits are XORed in and the sum is then multiplied, so the result depends on the
    // order and number of shots. A shot lost, played twice or changed by one bit shows up as a
    // different sum. The side is not folded in.
    void Play(const WireIntent& i) {
        for (float f : {i.slider, i.dx, i.dy, i.strength}) {
            uint32_t b;
            std::memcpy(&b, &f, 4);
            sum = (sum ^ b) * 1099511628211ULL;
        }
    }
};

class MatchLinkTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A machine without the broker fails here; the test is not skipped.
        ASSERT_TRUE(MosquittoBroker::Installed());
        ASSERT_TRUE(broker.Start()) << broker.Log();
    }
    SessionConfig Config(Role role) {
        SessionConfig c;
        c.role = role;
        // Both roles get the same code, which is what brings them together on the same topics.
        c.code = MatchCode::FromBits(0x5151515151ULL);
        c.broker.host = broker.Host();
        c.broker.port = broker.Port();
        return c;
    }
    template <class F>
    bool WaitFor(F done) {
        auto until = Now() + 20;
        while (Now() < until) {
            // Work posted to the queue runs here, on the test's own thread, so the hooks below can
            // change plain locals without a lock. Nothing arrives unless the test is waiting.
            queue->Drain();
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return done();
    }
    MosquittoBroker broker;
    engine::MainThreadQueuePtr queue = std::make_shared<engine::MainThreadQueue>();
};

TEST_F(MatchLinkTest, ShotsCrossOnceAndATableThatDisagreesTakesTheHosts) {
    auto hostSession = std::make_shared<OnlineSession>(queue, Config(Role::Host));
    auto guestSession = std::make_shared<OnlineSession>(queue, Config(Role::Guest));
    std::string error;
    ASSERT_TRUE(hostSession->Start(&error));
    ASSERT_TRUE(guestSession->Start(&error));
    ASSERT_TRUE(WaitFor([&] { return hostSession->Met() && guestSession->Met(); }));

    StandInTable hostTable, guestTable;
    std::vector<int> guestPlayed, hostPlayed;
    // Turn 0 is a real turn, so -1 stands for no adoption yet.
    int adopted = -1;
    MatchLink::Hooks hh, gh;
    hh.playRemote = [&](int turn, const WireIntent& i) {
        hostPlayed.push_back(turn);
        hostTable.Play(i);
    };
    gh.playRemote = [&](int turn, const WireIntent& i) {
        guestPlayed.push_back(turn);
        guestTable.Play(i);
    };
    // Only the guest gets this hook, since the host's table is the one that wins.
    gh.adopt = [&](int turn, const nlohmann::json& table, const nlohmann::json&) {
        adopted = turn;
        guestTable.sum = table.at("sum").get<uint64_t>();
    };
    // The hooks hold references to the locals above, which therefore must be declared before the
    // links so that they outlive them.
    MatchLink host(hostSession, hh), guest(guestSession, gh);

    const WireIntent shots[] = {
        {.side = 0, .slider = 0.1f, .dx = 0.6f, .dy = 0.8f, .strength = 0.3f},
        {.side = 1, .slider = 0.7f, .dx = 0, .dy = -1, .strength = 1},
        {.side = 0, .slider = 1.0f / 3, .dx = -0.8f, .dy = 0.6f, .strength = 0.77f},
    };
    for (int turn = 0; turn < 3; ++turn) {
        const int side = turn % 2;
        host.BeginTurn(turn, side, Now());
        guest.BeginTurn(turn, side, Now());
        MatchLink& shooter = side == 0 ? host : guest;
        StandInTable& own = side == 0 ? hostTable : guestTable;
        // The shooter plays the intent that SendShot returns, not the one it passed in, so its
        // table folds in the same values the link reports as sent.
        own.Play(shooter.SendShot(turn, shots[turn], Now()));
        std::vector<int>& other = side == 0 ? guestPlayed : hostPlayed;
        // The sides alternate, so the receiver's count is turn / 2 + 1: the guest has 1 after turn
        // 0, the host 1 after turn 1, and the guest 2 after turn 2.
        ASSERT_TRUE(WaitFor([&] { return other.size() == static_cast<size_t>(turn / 2 + 1); })) << turn;
        if (turn == 1) guestTable.sum ^= 1;  // the guest's table drifts on this shot
        const nlohmann::json hostJson = {{"sum", hostTable.sum}};
        host.Resolved(turn, hostTable.sum, hostJson, nlohmann::json::object(), Now());
        guest.Resolved(turn, guestTable.sum, {{"sum", guestTable.sum}}, nlohmann::json::object(), Now());
        ASSERT_TRUE(WaitFor([&] {
            return host.AgreedTurns() + host.Mismatches() >= turn + 1 &&
                   guest.AgreedTurns() + guest.Mismatches() >= turn + 1;
        })) << turn;
        if (turn == 1) {
            // The state sent after turn 1 is labelled with the turn it leads into, 2. The guest
            // must have it before the next shot, or that shot would be folded into the drifted
            // sum.
            ASSERT_TRUE(WaitFor([&] { return adopted == 2; }));
            EXPECT_EQ(guestTable.sum, hostTable.sum) << "the guest took the host's table";
        }
    }
    EXPECT_EQ(host.Mismatches(), 1);
    EXPECT_EQ(guest.Mismatches(), 1);
    EXPECT_EQ(guest.Adoptions(), 1);
    // Three turns give three agreements beside one mismatch, so the two counts overlap and must
    // not be added up to get the number of turns.
    EXPECT_EQ(host.AgreedTurns(), 3);
    // Equal sums after turn 2 show that the adopted table plays on correctly.
    EXPECT_EQ(hostTable.sum, guestTable.sum);
    EXPECT_EQ(host.Shots(), 2);
    EXPECT_EQ(guest.Shots(), 1);
    EXPECT_EQ(host.RoundTrips().size(), 2u);
    EXPECT_EQ(guest.RoundTrips().size(), 1u);
    for (double rtt : host.RoundTrips()) EXPECT_GE(rtt, 0);
    // Repeats are subtracted because a second delivery is harmless; a drop for another reason
    // would mean that a good message was refused.
    EXPECT_EQ(hostSession->DroppedTotal() - hostSession->Dropped(DropReason::Repeat), 0u);
}

}  // namespace
