// An online match between two engines in this process, through a broker of
// the test's own: each player sees their own side at the bottom of the same
// table, and a friend whose connection is gone shows a banner that, after a
// minute, offers to claim the win or to leave, both back to the dashboard.
// With CARROM_SHOT_DIR set, the two views and the banner are written there.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "app_state/GS.h"
#include "app_state/MatchSetup.h"
#include "app_state/SceneNames.h"
#include "backends/os/MqttClient.h"
#include "backends/os/Preferences.h"
#include "backends/render/SdlRenderer.h"
#include "carrom/BoardScript.h"
#include "carrom/OnlineMatch.h"
#include "carrom/Striker.h"
#include "engine/Engine.h"
#include "engine/MainThreadQueue.h"
#include "engine/ui/Camera.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/ViewTurn.h"
#include "scenes/GlobalState.h"
#include "scenes/Scenes.h"
#include "scenes/carrom/TableViews.h"
#include "sdk/ads/HouseAdNetwork.h"
#include "support/MosquittoBroker.h"

namespace {

using engine::Vector2;
using engine::Vector3;
using testsupport::MosquittoBroker;

constexpr double kFrame = 1.0 / 60.0;
constexpr double kPatienceSeconds = 20.0;  // wall clock for anything the broker carries

double Wall() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// One player's game: its own engine, global state, session and (to look at) renderer.
struct Side {
    std::unique_ptr<engine::Engine> eng;
    std::shared_ptr<online::OnlineSession> session;
    engine::SdlRenderer* renderer = nullptr;
    BoardScript* board = nullptr;
    OnlineMatch* match = nullptr;
    double ahead = 0;  // seconds the match's clock runs ahead of the wall

    engine::Vector2 Seen(const engine::Object& o) const {
        engine::Engine::Scope scope(*eng);
        return engine::Camera::Main()->WorldToScreenPoint(o.Position(), o).XY();
    }
};

class OnlineMatchTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(MosquittoBroker::Installed());
        ASSERT_TRUE(broker.Start()) << broker.Log();
        engine::Preferences::Instance().SetInt(scenes::TurnCue::kHintKey, 1);  // a returning player
        shots = std::getenv("CARROM_SHOT_DIR");
    }

    void MakeSide(Side& s, online::Role role) {
        s.eng = std::make_unique<engine::Engine>();
        engine::Engine& eng = *s.eng;
        engine::Engine::Scope scope(eng);
        scenes::RegisterAll();
        eng.GetRandom().Seed(role == online::Role::Host ? 11 : 12);
        auto events = std::make_unique<engine::EventSystem>(eng);
        events->SetScreenSize(540, 960);
        eng.SetInput(std::move(events));
        if (shots) s.renderer = engine::InstallOffscreenRenderer(eng, 540, 960);
        engine::ads::HouseAdNetwork::Install(eng, engine::ads::HouseAdSettings::Headless());
        scenes::BuildGlobalState(eng);
        online::SessionConfig c;
        c.role = role;
        c.code = code;
        c.broker.host = broker.Host();
        c.broker.port = broker.Port();
        c.rules = static_cast<int>(GameMode::Disc);
        c.seed = 4242;
        s.session = std::make_shared<online::OnlineSession>(eng.MainQueue(), c);
        std::string error;
        ASSERT_TRUE(s.session->Start(&error)) << error;
    }

    // Both sides meet and open the match as the dashboard's panel would.
    void StartMatch() {
        MakeSide(host, online::Role::Host);
        MakeSide(guest, online::Role::Guest);
        ASSERT_TRUE(StepUntil([&] { return host.session->Met() && guest.session->Met(); })) << broker.Log();
        for (Side* s : {&host, &guest}) {
            engine::Engine::Scope scope(*s->eng);
            GS* gs = GS::Inst();
            PrepareMatch(*gs, static_cast<GameMode>(s->session->Rules()), /*vsComputer=*/false);
            NameOnlineSeats(*gs);
            if (s->session->GetRole() == online::Role::Guest) std::swap(gs->player1Name, gs->player2Name);
            gs->online = s->session;
            s->eng->LoadSceneNow(scenenames::kPlaying);
            s->board = BoardScript::Inst();
            s->match = OnlineMatch::Inst();
            ASSERT_NE(s->match, nullptr);
            s->match->clock = [s] { return Wall() + s->ahead; };
        }
        // The host's first turn is open on both tables.
        ASSERT_TRUE(StepUntil([&] { return host.board->_isPlayerTurn && guest.match->WaitingForPeer(); }));
    }

    void Step(bool guestToo = true) {
        for (Side* s : {&host, &guest}) {
            if (s == &guest && !guestToo) continue;
            s->eng->Frame(kFrame);
            s->session->Update(Wall());
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    template <class F>
    bool StepUntil(F done, bool guestToo = true) {
        const double until = Wall() + kPatienceSeconds;
        while (!done()) {
            if (Wall() > until) return false;
            Step(guestToo);
        }
        return true;
    }

    void Shoot(Side& s, const std::string& name) {
        if (s.renderer) {
            engine::Engine::Scope scope(*s.eng);
            s.renderer->SaveScreenshot(std::string(shots) + "/" + name);
        }
    }

    // A press and release where the player sees one of the banner's buttons.
    void Click(Side& s, const std::string& name) {
        engine::Object* o = s.match->ClaimButtons->Find(name);
        ASSERT_NE(o, nullptr) << name;
        const Vector2 at = s.Seen(*o);
        engine::Engine::Scope scope(*s.eng);
        engine::EventSystem::Current()->PointerDown(at);
        Step(false);
        engine::EventSystem::Current()->PointerUp(at);
        Step(false);
    }

    // What the broker says of a player whose connection died: its last will, the
    // retained "gone" on its presence, published here on its behalf.
    void GuestConnectionDies() {
        online::Message gone;
        gone.type = online::MessageType::Bye;
        gone.from = guest.session->PeerId();
        gone.reason = "gone";
        auto queue = std::make_shared<engine::MainThreadQueue>();
        engine::MqttClient raw(queue);
        bool connected = false;
        raw.OnState([&](engine::MqttState st, bool, const std::string&) {
            connected = connected || st == engine::MqttState::Connected;
        });
        engine::MqttOptions o;
        o.host = broker.Host();
        o.port = broker.Port();
        o.clientId = "crwill" + guest.session->PeerId();
        o.cleanSession = true;
        std::string error;
        ASSERT_TRUE(raw.Start(o, &error)) << error;
        const double until = Wall() + kPatienceSeconds;
        while (!connected && Wall() < until) {
            queue->Drain();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        ASSERT_TRUE(connected);
        ASSERT_TRUE(raw.Publish(code.TopicPrefix() + "/guest/presence", online::Encode(gone), true));
        // Out before the goodbye: a QoS 1 message is acknowledged before Stop returns... give it a moment.
        const double sent = Wall() + 0.3;
        while (Wall() < sent) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        raw.Stop();
    }

    MosquittoBroker broker;
    const char* shots = nullptr;
    online::MatchCode code = online::MatchCode::FromBits(0x0DDBA11ULL);
    Side host, guest;
};

}  // namespace

TEST_F(OnlineMatchTest, EachPlayerSeesTheirOwnSideAtTheBottomOfTheSameTable) {
    StartMatch();
    {
        engine::Engine::Scope scope(*host.eng);
        host.board->Shoot({.slider = 0.45f, .direction = Vector2{0.1f, 1}.Normalized(), .strength = 0.7f},
                          true);
    }
    // The shot has rested on both tables, they agree, and the guest's turn is open.
    ASSERT_TRUE(StepUntil([&] {
        return guest.board->_isPlayerTurn && host.match->WaitingForPeer() &&
               host.match->Link()->AgreedTurns() >= 1 && guest.match->Link()->AgreedTurns() >= 1;
    }));
    EXPECT_EQ(host.match->Checksum(), guest.match->Checksum());
    EXPECT_EQ(host.match->Link()->Mismatches(), 0);
    Step();
    Shoot(host, "online-match-host.png");
    Shoot(guest, "online-match-guest.png");

    const float middle = 480;  // the screen's middle row, 960 pixels high
    for (Side* s : {&host, &guest}) {
        SCOPED_TRACE(s == &host ? "host" : "guest");
        const int mine = s->session->MySide();
        engine::Object* myName =
            mine == 0 ? &s->board->player1NameText->GetObject() : &s->board->player2NameText->GetObject();
        engine::Object* theirName =
            mine == 0 ? &s->board->player2NameText->GetObject() : &s->board->player1NameText->GetObject();
        engine::Object* mySlider = &(mine == 0 ? s->board->bottomSlider : s->board->topSlider)->GetObject();
        EXPECT_LT(s->Seen(*myName).y, middle);
        EXPECT_GT(s->Seen(*theirName).y, middle);
        EXPECT_LT(s->Seen(*mySlider).y, middle);
        EXPECT_EQ(s->board->player1NameText->text, mine == 0 ? "YOU" : "OPPONENT");
        EXPECT_FALSE(engine::ViewTurn::Turned(*myName)) << "names read the right way up";
        EXPECT_EQ(engine::ViewTurn::Turned(s->board->striker->GetObject()), mine == 1);
    }
    // The guest's striker (on its turn) is below its screen's middle, where the host's stood for the host.
    EXPECT_LT(guest.Seen(guest.board->striker->GetObject()).y, middle);
    // The world itself is one table: the same striker place on both, the top baseline's.
    EXPECT_GT(guest.board->striker->GetObject().Position().y, 0);
}

TEST_F(OnlineMatchTest, AFriendAwayForAMinuteCanBeClaimedAgainstOrLeftAndBothLeadToTheDashboard) {
    struct Case {
        const char* name;
        const char* button;
        const char* guestReads;  // what the guest's banner says when it hears of it
    };
    const Case cases[] = {
        {.name = "claim", .button = "Claim", .guestReads = OnlineMatch::kPeerClaimed},
        {.name = "leave", .button = "Leave", .guestReads = OnlineMatch::kPeerLeft},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        code = online::MatchCode::FromBits(0x0DDBA11ULL + (&c - cases) + 1);
        StartMatch();
        GuestConnectionDies();
        ASSERT_TRUE(StepUntil([&] { return host.match->Banner->ActiveSelf(); }, /*guestToo=*/false));
        EXPECT_EQ(host.match->BannerText->text, OnlineMatch::kPeerGone);
        EXPECT_FALSE(host.match->ClaimButtons->ActiveSelf()) << "the match waits a minute first";
        // Fifty-nine seconds: still waiting.
        host.ahead = 59;
        Step(false);
        EXPECT_FALSE(host.match->ClaimButtons->ActiveSelf());
        host.ahead = 61;
        Step(false);
        ASSERT_TRUE(host.match->ClaimButtons->ActiveSelf());
        EXPECT_EQ(host.match->BannerText->text, OnlineMatch::kMayClaim);
        if (&c == cases) Shoot(host, "online-friend-away.png");

        Click(host, c.button);
        ASSERT_TRUE(StepUntil([&] { return host.eng->ActiveScene() == scenenames::kDashboard; }, false))
            << c.name << " leads to the dashboard";
        // The guest, back after all, hears why the match is over, and may leave it too.
        ASSERT_TRUE(StepUntil([&] { return guest.match->Banner->ActiveSelf(); }));
        EXPECT_EQ(guest.match->BannerText->text, c.guestReads);
        EXPECT_TRUE(guest.match->ClaimButtons->ActiveSelf());
        Click(guest, "Leave");
        ASSERT_TRUE(StepUntil([&] { return guest.eng->ActiveScene() == scenenames::kDashboard; }));
        guest = {};
        host = {};
    }
}
