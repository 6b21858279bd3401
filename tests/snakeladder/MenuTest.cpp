// The game's menus: the player count reaches the board, the mode pop-up
// slides with its own sounds (muted with sound off), reset keeps the count, and the way back to the
// main dashboard shows the overlay and waits one to two real seconds.
#include "backends/audio/Audio.h"
#include "ids/SoundId.h"
#include "snakeladder/SnakeLadderFixture.h"

// Drives the menus by tapping buttons found by name and reads the outcome from the active scene,
// the kept player count and the pop-up's state. Most paths start at the home scene, pass through
// the mode pop-up to the board, and return by the board's menu or by Esc. Scene changes and slides
// take frames, so the checks follow a press only after enough of them have run.
class MenuTest : public SnakeLadderTest {
protected:
    // The assertion leaves only this helper when the button is missing, so a caller that must stop
    // as well wraps the call in ASSERT_NO_FATAL_FAILURE.
    void Press(const std::string& button) {
        engine::Object* b = Find(button);
        ASSERT_NE(b, nullptr) << button;
        Tap(*b);
        Frames(30);  // the pop-up's slide is over
    }
    ButtonControl* Menu() const { return m_engine->FindComponent<ButtonControl>(); }
};

TEST_F(MenuTest, ThePlayerCountChosenLastReachesTheBoard) {
    const struct {
        const char* name;
        std::vector<std::string> presses;
        int players;
        bool vsComputer;
    } cases[] = {
        {"three, local", {"threeP", "local"}, 3, false},
        {"two, close, four, computer", {"twoP", "close", "fourP", "computer"}, 4, true},
        {"one, computer: you against one computer", {"oneP", "computer"}, 2, true},
        {"one, local", {"oneP", "local"}, 1, false},
    };
    for (const auto& c : cases) {
        // The previous game's choice must not linger: start from the other one.
        Open("DashboardSnakeLadder", 0, 1, !c.vsComputer);
        // The count starts at 0 and each row's last count button decides: two, close, four gives
        // 4. Playing one against the computer makes 2 players.
        for (const std::string& b : c.presses) ASSERT_NO_FATAL_FAILURE(Press(b)) << c.name;
        Frames(2);
        EXPECT_EQ(E().ActiveScene(), "SnakeLadderPlayUI") << c.name;
        EXPECT_EQ(GameControl::nofPlayers(), c.players) << c.name;
        EXPECT_EQ(GameControl::vsComputer(), c.vsComputer) << c.name;
        EXPECT_NE(Dice::Inst(), nullptr);
    }
}

TEST_F(MenuTest, ThePopupSlidesInAndOutAndItsSoundsFollowTheSoundSwitch) {
    Open("DashboardSnakeLadder", 0);
    ButtonControl* m = Menu();
    gs->isSound = false;
    const int taps = gs->SFX->PlayCount();
    // Tap runs just two frames, so the slide is caught near its start; Press would run it to the
    // end.
    Tap(*Find("twoP"));
    EXPECT_TRUE(m->ModePopup->ActiveSelf());
    EXPECT_GT(m->ModeBgPop->LocalPosition().y, 100);  // slides in from above
    Frames(30);
    EXPECT_EQ(m->ModeBgPop->LocalPosition(), engine::Vector3(0, 0, 0));
    EXPECT_EQ(m->_popupSFX->PlayCount(), 1);
    EXPECT_EQ(m->_popupSFX->LastPlayed(), gs->_Clips[SoundIndex(SoundId::PopUpOpens)].get());
    EXPECT_TRUE(m->_popupSFX->mute) << "with sound off the pop-up opens silently";
    Press("close");
    EXPECT_FALSE(m->ModePopup->ActiveSelf());
    EXPECT_EQ(m->_popupSFX->PlayCount(), 2);
    EXPECT_EQ(m->_popupSFX->LastPlayed(), gs->_Clips[SoundIndex(SoundId::PopUpCloses)].get());
    EXPECT_TRUE(m->_popupSFX->mute);
    // The two sources go silent differently: the pop-up's plays muted and its count rises, while
    // the tap source is not played at all.
    EXPECT_EQ(gs->SFX->PlayCount(), taps) << "the tap sound follows the switch";
    gs->isSound = true;
    Press("threeP");
    EXPECT_FALSE(m->_popupSFX->mute);
    Press("close");
    // Two buttons were pressed but only one tap is counted, as the player count button opens the
    // pop-up with the pop-up's own sound alone.
    EXPECT_EQ(gs->SFX->PlayCount(), taps + 1);
}

TEST_F(MenuTest, TheBoardMenuResetsWithTheSameCountAndGoesHome) {
    OpenBoard(3);
    Press("MenuButton");
    ASSERT_NE(Find("MenuPanel"), nullptr);
    Press("CancelBtn");
    EXPECT_EQ(Find("MenuPanel"), nullptr);
    // The condition does the playing: each check is a whole throw, repeated until player 1's token
    // has left its start, so that the reset has progress to undo.
    ASSERT_TRUE(RunUntil([&] { return !Throw() || Token(1)->waypointIndex > 0; }));
    Press("MenuButton");
    Press("ResetBtn");
    Frames(2);
    EXPECT_EQ(E().ActiveScene(), "SnakeLadderPlayUI");
    EXPECT_EQ(GameControl::nofPlayers(), 3);
    // The scene's name is the same before and after a reset, so the token back at its start and
    // the turn back at 1 are what show that the board is new.
    EXPECT_EQ(Token(1)->waypointIndex, 0);
    EXPECT_EQ(Dice::whosTurn(), 1);
    Press("MenuButton");
    Press("PlayBtn");
    Frames(2);
    EXPECT_EQ(E().ActiveScene(), "DashboardSnakeLadder");
    EXPECT_EQ(GameControl::nofPlayers(), 3);
}

TEST_F(MenuTest, QuitEndsTheApp) {
    OpenBoard(2);
    Press("MenuButton");
    Tap(*Find("QuitBtn"));
    EXPECT_TRUE(E().QuitRequested());
}

TEST_F(MenuTest, BackToTheDashboardShowsTheOverlayAndWaitsOneToTwoRealSeconds) {
    // Scenes are registered for the process and not for one engine, so this can come before Open
    // and still hold for each engine made below.
    if (!engine::Engine::HasScene("Dashboard"))  // the shell's dashboard, or a stand-in for it
        engine::Engine::RegisterScene("Dashboard",
                                      [](engine::Engine& eng) { eng.CreateObject("DashboardRoot"); });
    for (float timeScale : {0.25f, 1.0f, 4.0f}) {
        for (uint64_t seed : {1u, 2u, 3u}) {
            Open("DashboardSnakeLadder", 2, seed);
            ButtonControl* m = Menu();
            E().GetTime().timeScale = timeScale;
            // Read before the tap, so the tap's own two frames count as waiting; the 0.1 s above
            // two seconds leaves room for about six frames.
            const double start = E().GetTime().realTime;
            Tap(*Find("BackButton"));
            EXPECT_EQ(m->Preloader->LocalScale(), engine::Vector3(1, 1, 1));
            // The limit is in game time: at time scale 4 a wait of two real seconds uses about 8
            // of these 10.
            ASSERT_TRUE(RunUntil([&] { return E().ActiveScene() == "Dashboard"; }, 10));
            const double waited = E().GetTime().realTime - start;
            EXPECT_GE(waited, 1.0) << "time scale " << timeScale;
            EXPECT_LE(waited, 2.1) << "time scale " << timeScale;
            E().GetTime().timeScale = 1;
        }
    }
}

TEST_F(MenuTest, EscClosesWhatIsOpenThenGoesBackOneScreenAtATime) {
    if (!engine::Engine::HasScene("Dashboard"))
        engine::Engine::RegisterScene("Dashboard",
                                      [](engine::Engine& eng) { eng.CreateObject("DashboardRoot"); });
    auto esc = [this] {
        input->Queue({engine::InputEvent::Kind::KeyDown, {}, engine::kKeyEscape});
        Frames(30);
    };
    OpenBoard(2);
    Press("MenuButton");
    esc();
    EXPECT_EQ(Find("MenuPanel"), nullptr) << "Esc closes the menu panel first";
    EXPECT_EQ(E().ActiveScene(), "SnakeLadderPlayUI");
    esc();
    EXPECT_EQ(E().ActiveScene(), "SnakeLadderPlayUI") << "a game under way asks first";
    ASSERT_NE(Find("LeavePopup"), nullptr);
    Press("Leave");
    EXPECT_EQ(E().ActiveScene(), "DashboardSnakeLadder");
    Press("fourP");
    esc();
    EXPECT_FALSE(Menu()->ModePopup->ActiveSelf()) << "then the mode pop-up";
    EXPECT_EQ(E().ActiveScene(), "DashboardSnakeLadder");
    esc();
    // The 30 frames run by esc are half a second, less than the shortest wait, so the home and its
    // menu still exist here.
    EXPECT_EQ(Menu()->Preloader->LocalScale(), engine::Vector3(1, 1, 1));
    ASSERT_TRUE(RunUntil([&] { return E().ActiveScene() == "Dashboard"; }, 3));
}

TEST_F(MenuTest, WithoutAMainDashboardTheHomeStaysUsable) {
    Open("DashboardSnakeLadder", 2);  // registers the game's scenes
    if (engine::Engine::HasScene("Dashboard")) GTEST_SKIP() << "this build has the main dashboard";
    ButtonControl* m = Menu();
    Tap(*Find("BackButton"));
    EXPECT_EQ(m->Preloader->LocalScale(), engine::Vector3(1, 1, 1));
    ASSERT_TRUE(RunUntil([&] { return m->Preloader->LocalScale().x == 0; }, 3)) << "the overlay stays up";
    EXPECT_EQ(E().ActiveScene(), "DashboardSnakeLadder");
    Press("threeP");
    EXPECT_TRUE(m->ModePopup->ActiveSelf());
    // The home was opened with 2, so a 3 can come only from this press getting through once the
    // overlay is gone.
    EXPECT_EQ(GameControl::nofPlayers(), 3);
}

// Through the main dashboard's own tile and back, where the build has the app's dashboard.
TEST_F(MenuTest, TheDashboardsTileOpensTheHomeAndEscLeadsBackToTheDashboard) {
    // Open would register the scenes too, but the choice to skip has to be made before it loads
    // the dashboard.
    scenes::RegisterAll();
    if (!engine::Engine::HasScene("Dashboard")) GTEST_SKIP() << "this build has no main dashboard";
    Open("Dashboard", 0);
    engine::Object* tile = Find("SnakeLadder");
    if (!tile) GTEST_SKIP() << "the dashboard here is a stand-in";
    Tap(*tile);
    ASSERT_TRUE(RunUntil([&] { return E().ActiveScene() == "DashboardSnakeLadder"; }, 3));
    Frames(2);
    Press("threeP");
    Press("local");
    ASSERT_EQ(E().ActiveScene(), "SnakeLadderPlayUI");
    EXPECT_EQ(GameControl::nofPlayers(), 3);
    auto esc = [this] {
        input->Queue({engine::InputEvent::Kind::KeyDown, {}, engine::kKeyEscape});
        Frames(30);
    };
    esc();
    ASSERT_NE(Find("LeavePopup"), nullptr) << "Esc on the board asks before leaving";
    esc();
    ASSERT_EQ(Find("LeavePopup"), nullptr) << "and Esc again plays on";
    ASSERT_EQ(E().ActiveScene(), "SnakeLadderPlayUI");
    // The last Esc closed the question, so it must be asked again before there is a Leave button
    // to press.
    esc();
    Press("Leave");
    ASSERT_EQ(E().ActiveScene(), "DashboardSnakeLadder");
    esc();
    ASSERT_TRUE(RunUntil([&] { return E().ActiveScene() == "Dashboard"; }, 3));
    EXPECT_NE(Find("SnakeLadder"), nullptr) << "a new dashboard with its tile";
}
