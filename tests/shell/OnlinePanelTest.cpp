// The dashboard's online panel through real clicks, keys and typing, against
// a broker of the test's own: Esc at every page leads back to the dashboard,
// a code that is not one, a code nobody hosts and a match that already has
// two players are said on the join page, and a friend who joins a created
// match starts it on the host's rules.
#include <chrono>
#include <thread>

#include "carrom/OnlineMatch.h"
#include "services/online/BrokerSettings.h"
#include "shell/DashUI.h"
#include "shell/OnlinePanel.h"
#include "shell/ShellFixture.h"
#include "support/MosquittoBroker.h"

namespace {

using testsupport::MosquittoBroker;

// Each test gets its own broker, and the panel reaches it through a run-wide address override. The
// broker runs in real time while the shell moves by stepped frames, so anything that waits on a
// reply goes through WaitWall rather than Seconds.
class OnlinePanelTest : public ShellTest {
protected:
    // A fatal failure here skips the test body, but gtest still runs TearDown. The override comes
    // last because the port is read from a broker that has started.
    void SetUp() override {
        ShellTest::SetUp();
        ASSERT_TRUE(MosquittoBroker::Installed());
        ASSERT_TRUE(broker.Start()) << broker.Log();
        online::BrokerSettings::SetRunOverride(online::BrokerAddress{broker.Host(), broker.Port()});
    }
    // The override is static state that would outlast the fixture, so it is cleared before the
    // broker member is destroyed. Otherwise the next test could be sent to a broker that has gone.
    void TearDown() override {
        online::BrokerSettings::SetRunOverride(std::nullopt);
        ShellTest::TearDown();
    }

    // Launches the shell afresh on each call, so a test that calls it again must take the new
    // pointer and drop the old one. The pauses let each pop-up settle before the next click.
    OnlinePanel* Open(const char* card = "ModeCARROM") {
        Launch(3);
        Load("Dashboard");
        Click(card);
        Seconds(0.4);
        Click("Online");
        Seconds(0.4);
        return DashUI::Inst()->Online;
    }

    // Steps frames until `done`, for at most `limit` seconds of wall time (the broker's clock).
    bool WaitWall(const std::function<bool()>& done, double limit = 20) {
        auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(limit);
        // The condition is tested before the deadline, so one that already holds succeeds even
        // with a limit of 0. Each pass advances the game by kFrame but sleeps just 2 ms, so game
        // time and wall time run at different rates.
        while (!done()) {
            if (std::chrono::steady_clock::now() > until) return false;
            E().Frame(kFrame);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }

    // Looks at the online panel, the mode pop-up and the quit pop-up; other pop-ups would go
    // unnoticed.
    bool NothingOpen() {
        return !DashUI::Inst()->Online->IsOpen() && !DashUI::Inst()->ModePopup->ActiveSelf() &&
               !DashUI::Inst()->QuitPopup->ActiveSelf();
    }

    void Type(const std::string& text) {
        input->TypeText(text);
        Frames(1);
    }

    MosquittoBroker broker;
};

TEST_F(OnlinePanelTest, EscAtEveryPageLeadsBackToTheDashboard) {
    OnlinePanel* panel = Open();
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(panel->IsOpen());
    EXPECT_FALSE(DashUI::Inst()->ModePopup->ActiveSelf())
        << "the online panel took over from the mode pop-up";
    EXPECT_EQ(panel->CurrentPage(), OnlinePanel::Page::Choose);
    PressEsc();
    EXPECT_TRUE(NothingOpen());

    struct Case {
        const char* name;
        const char* button;
        OnlinePanel::Page page;
    } cases[] = {
        {.name = "create", .button = "Create", .page = OnlinePanel::Page::Create},
        {.name = "join", .button = "Join", .page = OnlinePanel::Page::Join},
        {.name = "broker", .button = "Broker", .page = OnlinePanel::Page::Broker},
    };
    // Each pass presses Esc three times: from the page to Choose, from Choose to the bare
    // dashboard, and from there to the quit pop-up. That pop-up is still open when the pass ends,
    // and the next Open() starts over with a new launch.
    for (const Case& c : cases) {
        panel = Open();
        Click(c.button);
        EXPECT_EQ(panel->CurrentPage(), c.page) << c.name;
        if (c.page == OnlinePanel::Page::Create) {
            // No wall-clock wait comes before this check, so the session must exist right after
            // the click, whatever the broker has answered by then.
            EXPECT_NE(panel->Session(), nullptr) << "creating connects";
            EXPECT_EQ(panel->CodeText->text.size(), 11u);
        }
        PressEsc();
        EXPECT_EQ(panel->CurrentPage(), OnlinePanel::Page::Choose) << c.name;
        EXPECT_EQ(panel->Session(), nullptr) << c.name << ": going back ends the connection";
        PressEsc();
        EXPECT_TRUE(NothingOpen()) << c.name;
        PressEsc();
        EXPECT_TRUE(DashUI::Inst()->QuitPopup->ActiveSelf()) << c.name << ": Esc is the dashboard's again";
    }
}

TEST_F(OnlinePanelTest, ACodeThatIsNotOneAndACodeNobodyHostsAreSaid) {
    OnlinePanel* panel = Open();
    // Shortens the wait for a host to one second, so the "no such match" message arrives well
    // inside WaitWall's 20 seconds.
    panel->joinWaitSeconds = 1.0;
    Click("Join");
    Type("ABC-12");
    // The field drops the hyphen: six typed characters leave five, which is why five backspaces
    // empty it further down.
    EXPECT_EQ(panel->CodeField->value, "ABC12");
    input->PressKey(engine::kKeyReturn);
    Frames(1);
    EXPECT_EQ(panel->JoinStatus->text, OnlinePanel::kBadCode);
    // A malformed code is turned down before any session is made. The well-formed one below does
    // start a session, and that is dropped once nobody answers.
    EXPECT_EQ(panel->Session(), nullptr);

    for (int i = 0; i < 5; ++i) input->PressKey(engine::kKeyBackspace);
    Type(online::MatchCode::FromBits(0x1234567890ULL).Display());  // a paste, hyphens and all
    EXPECT_EQ(panel->CodeField->value, online::MatchCode::FromBits(0x1234567890ULL).Canonical());
    Click("JoinGo");
    EXPECT_NE(panel->Session(), nullptr);
    ASSERT_TRUE(WaitWall([&] { return panel->JoinStatus->text == OnlinePanel::kNoSuchMatch; }))
        << panel->JoinStatus->text;
    EXPECT_EQ(panel->Session(), nullptr);
    PressEsc();
    PressEsc();
    EXPECT_TRUE(NothingOpen());
}

TEST_F(OnlinePanelTest, AMatchWithTwoPlayersTurnsAThirdAway) {
    const online::MatchCode code = online::MatchCode::FromBits(0xFEEDFACE01ULL);
    // Both sessions share this queue, which the engine's frames know nothing of. The test drains
    // it by hand, here and later inside the WaitWall condition, so the seated pair keeps working
    // while the panel tries to join.
    auto queue = std::make_shared<engine::MainThreadQueue>();
    online::SessionConfig host, guest;
    host.role = online::Role::Host;
    guest.role = online::Role::Guest;
    host.code = guest.code = code;
    host.broker.host = guest.broker.host = broker.Host();
    host.broker.port = guest.broker.port = broker.Port();
    online::OnlineSession h(queue, host), g(queue, guest);
    std::string error;
    ASSERT_TRUE(h.Start(&error));
    ASSERT_TRUE(g.Start(&error));
    // WaitWall steps the shell, which is not launched until Open() below, so this loop keeps its
    // own deadline.
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!(h.Met() && g.Met()) && std::chrono::steady_clock::now() < until) {
        queue->Drain();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // The loop ends on a meeting or on the deadline; this tells the two apart.
    ASSERT_TRUE(h.Met() && g.Met());

    OnlinePanel* panel = Open();
    Click("Join");
    Type(code.Display());
    input->PressKey(engine::kKeyReturn);
    ASSERT_TRUE(WaitWall([&] {
        queue->Drain();
        return panel->JoinStatus->text == OnlinePanel::kMatchFull;
    })) << panel->JoinStatus->text;
    // The third player must not displace the guest: the host is still paired with g after the
    // panel was refused.
    EXPECT_EQ(h.OtherId(), g.PeerId());
    PressEsc();
    PressEsc();
    EXPECT_TRUE(NothingOpen());
}

TEST_F(OnlinePanelTest, AFriendWhoJoinsStartsTheMatchOnTheHostsRules) {
    OnlinePanel* panel = Open("ModeFREESTYLE");
    Click("Create");
    // Waiting for this status puts the host in place before the guest starts.
    ASSERT_TRUE(WaitWall([&] { return panel->CreateStatus->text == OnlinePanel::kWaiting; }))
        << panel->CreateStatus->text;
    auto code = online::MatchCode::Parse(panel->CodeText->text);
    ASSERT_TRUE(code) << panel->CodeText->text;

    auto queue = std::make_shared<engine::MainThreadQueue>();
    online::SessionConfig guest;
    guest.role = online::Role::Guest;
    guest.code = *code;
    guest.broker.host = broker.Host();
    guest.broker.port = broker.Port();
    online::OnlineSession g(queue, guest);
    std::string error;
    ASSERT_TRUE(g.Start(&error));
    // One wait drives both sides: WaitWall's frames run the host in the shell, and Drain runs the
    // guest. The scene shows that the host has started, Met() that the guest knows of it, and
    // either may come first.
    ASSERT_TRUE(WaitWall([&] {
        queue->Drain();
        return E().ActiveScene() == "Playing" && g.Met();
    }));
    Frames(2);
    // The match took the session over: its link plays the host's side.
    ASSERT_NE(OnlineMatch::Inst(), nullptr);
    ASSERT_NE(OnlineMatch::Inst()->Link(), nullptr);
    EXPECT_TRUE(OnlineMatch::Inst()->Link()->IsHost());
    EXPECT_EQ(gs->online, nullptr);
    EXPECT_EQ(gs->Mode, GameMode::FreeStyle);
    // The guest's config names no rules, so FreeStyle can have reached it just from the host,
    // whose panel was opened from the freestyle card.
    EXPECT_EQ(g.Rules(), static_cast<int>(GameMode::FreeStyle));
    EXPECT_EQ(gs->player2Name, "OPPONENT");
    // Already null when the test passes. EXPECT_EQ does not stop the test, so a session still held
    // here after a failure is let go before teardown.
    gs->online.reset();
}

}  // namespace
