// The dashboard's offer to go back into an online match the game was closed
// in, against a broker of the test's own: shown only for a recent saved
// match, RESUME comes back into the match as the same player, LEAVE drops it
// and the other player hears so, and Esc closes it keeping the match.
// With CARROM_SHOT_DIR set the offer is written there.
#include <chrono>
#include <thread>

#include "backends/render/SdlRenderer.h"
#include "carrom/OnlineMatch.h"
#include "services/online/BrokerSettings.h"
#include "services/online/SavedMatch.h"
#include "shell/DashUI.h"
#include "shell/ResumeOffer.h"
#include "shell/ShellFixture.h"
#include "support/MosquittoBroker.h"

namespace {

using testsupport::MosquittoBroker;

constexpr const char* kHostId = "00aa11bb22cc33dd";
constexpr const char* kGuestId = "44ee55ff66007711";

class ResumeOfferTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        ASSERT_TRUE(MosquittoBroker::Installed());
        ASSERT_TRUE(broker.Start()) << broker.Log();
        online::BrokerSettings::SetRunOverride(online::BrokerAddress{broker.Host(), broker.Port()});
    }
    void TearDown() override {
        online::BrokerSettings::SetRunOverride(std::nullopt);
        ShellTest::TearDown();
    }

    // This player was the guest of a match, saved `age` seconds ago.
    online::SavedMatch SaveMatch(int64_t age) {
        online::SavedMatch m;
        m.code = code;
        m.role = online::Role::Guest;
        m.peerId = kGuestId;
        m.otherId = kHostId;
        m.rules = static_cast<int>(GameMode::Carrom);
        m.seed = 99;
        online::SavedMatch::Save(engine::Preferences::Instance(), m, online::SavedMatch::Now() - age);
        return m;
    }
    ResumeOffer* OpenDashboard() {
        Launch(3);
        if (std::getenv("CARROM_SHOT_DIR")) shots = engine::InstallOffscreenRenderer(E(), 540, 960);
        Load("Dashboard");
        Frames(2);
        return ResumeOffer::Inst();
    }
    bool Saved() const { return engine::Preferences::Instance().HasKey(online::SavedMatch::kPrefKey); }

    // The host, still in the match: it met this guest before the game was closed.
    std::unique_ptr<online::OnlineSession> Host() {
        online::SessionConfig c;
        c.role = online::Role::Host;
        c.code = code;
        c.peerId = kHostId;
        c.otherId = kGuestId;
        c.broker.host = broker.Host();
        c.broker.port = broker.Port();
        c.rules = static_cast<int>(GameMode::Carrom);
        c.seed = 99;
        auto host = std::make_unique<online::OnlineSession>(queue, c);
        host->OnEvent([this](online::SessionEvent e, const std::string& detail) {
            if (e == online::SessionEvent::PeerLeft) heardLeft = detail;
            if (e == online::SessionEvent::PeerBack) heardBack = true;
        });
        std::string error;
        EXPECT_TRUE(host->Start(&error)) << error;
        return host;
    }

    bool WaitWall(const std::function<bool()>& done, double limit = 20) {
        auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(limit);
        while (!done()) {
            if (std::chrono::steady_clock::now() > until) return false;
            queue->Drain();
            E().Frame(kFrame);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }

    MosquittoBroker broker;
    online::MatchCode code = online::MatchCode::FromBits(0x5EED5EED5EULL);
    engine::MainThreadQueuePtr queue = std::make_shared<engine::MainThreadQueue>();
    engine::SdlRenderer* shots = nullptr;
    std::string heardLeft;
    bool heardBack = false;
};

}  // namespace

TEST_F(ResumeOfferTest, OnlyARecentSavedMatchIsOfferedAndEscKeepsIt) {
    struct Case {
        const char* name;
        bool save;
        int64_t age;
        bool offered;
    };
    const Case cases[] = {
        {.name = "nothing saved", .save = false, .age = 0, .offered = false},
        {.name = "closed a moment ago", .save = true, .age = 2, .offered = true},
        {.name = "closed two minutes ago", .save = true, .age = 120, .offered = false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        online::SavedMatch::Clear(engine::Preferences::Instance());
        if (c.save) SaveMatch(c.age);
        ResumeOffer* offer = OpenDashboard();
        ASSERT_NE(offer, nullptr);
        EXPECT_EQ(offer->IsOpen(), c.offered);
        EXPECT_EQ(Saved(), c.offered) << "a stale match is dropped";
        if (!c.offered) continue;
        EXPECT_NE(offer->Line->text.find(code.Display()), std::string::npos) << offer->Line->text;
        if (shots) shots->SaveScreenshot(std::string(std::getenv("CARROM_SHOT_DIR")) + "/online-resume.png");
        PressEsc();
        EXPECT_FALSE(offer->IsOpen());
        EXPECT_TRUE(Saved()) << "Esc decides nothing";
        PressEsc();
        EXPECT_TRUE(DashUI::Inst()->QuitPopup->ActiveSelf()) << "Esc is the dashboard's again";
    }
}

TEST_F(ResumeOfferTest, ResumeComesBackAsTheSamePlayerAndLeaveTellsTheOtherOne) {
    // RESUME: the match opens on the host's rules, as this guest, and the host hears it is back.
    auto host = Host();
    SaveMatch(3);
    ASSERT_NE(OpenDashboard(), nullptr);
    ASSERT_TRUE(ResumeOffer::Inst()->IsOpen());
    Click("Resume");
    ASSERT_TRUE(WaitWall([&] {
        return E().ActiveScene() == "Playing" && OnlineMatch::Inst() && OnlineMatch::Inst()->Link();
    }));
    online::MatchLink* link = OnlineMatch::Inst()->Link();
    ASSERT_NE(link, nullptr);
    EXPECT_FALSE(link->IsHost());
    EXPECT_EQ(link->Session().PeerId(), kGuestId);
    EXPECT_EQ(link->Session().OtherId(), kHostId);
    EXPECT_EQ(gs->Mode, GameMode::Carrom);
    EXPECT_TRUE(Saved()) << "still saved while the match goes on";
    ASSERT_TRUE(WaitWall([&] { return heardBack; })) << "the host hears its guest again";
    host.reset();
    m_engine.reset();  // leaving that match clears it: the next one is saved afresh

    // LEAVE: the saved match is dropped and the host is told.
    host = Host();
    heardLeft.clear();
    SaveMatch(3);
    ASSERT_NE(OpenDashboard(), nullptr);
    ASSERT_TRUE(ResumeOffer::Inst()->IsOpen());
    Click("ResumeLeave");
    EXPECT_FALSE(ResumeOffer::Inst()->IsOpen());
    EXPECT_FALSE(Saved());
    ASSERT_TRUE(WaitWall([&] { return heardLeft == "leave"; })) << "the host hears its guest has left";
    EXPECT_EQ(E().ActiveScene(), "Dashboard");
}
