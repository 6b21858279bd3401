// Start-up: the splash leads to the dashboard after one to two real seconds,
// and the scene graph's loads really change the scene both ways.
#include "ShellFixture.h"
#include "carrom/BoardScript.h"
#include "shell/DashUI.h"
#include "shell/Preloader.h"
#include "shell/SplashUI.h"

// Scene changes are stepped on a fresh engine to see what goes with a scene and what outlives it.
// The splash's drawn wait is held against the real time until a dashboard exists. A trip into a
// match and back must build new screens around the same GS, and the preloader met in the splash
// scene must still be there after the next load.
TEST_F(ShellTest, SplashOpensTheDashboardWithinOneToTwoRealSecondsWhateverTheTimeScale) {
    struct Case {
        uint64_t seed;
        float timeScale;
    };
    // At scale 0 a wait on game time would never end, and at 4 a wait of 1.5 s would be over in
    // under 0.4 s, so both fail unless real time is used.
    for (const Case c : {Case{1, 1.0f}, Case{2, 0.25f}, Case{3, 4.0f}, Case{4, 0.0f}, Case{5, 1.0f}}) {
        SCOPED_TRACE(testing::Message() << "seed " << c.seed << ", time scale " << c.timeScale);
        Launch(c.seed);
        // Load would already run a frame; here the time scale and the start time must be set
        // before the first one.
        E().LoadSceneNow("Splash");
        E().GetTime().timeScale = c.timeScale;
        const double start = E().GetTime().realTime;
        Frames(1);
        ASSERT_NE(SplashUI::Inst(), nullptr);
        // Copied now, as the splash is destroyed before the comparison.
        const float drawn = SplashUI::Inst()->waitSeconds;
        EXPECT_GE(drawn, 1.0f);
        EXPECT_LE(drawn, 2.0f);
        ASSERT_TRUE(RunUntil([this] { return DashUI::Inst() != nullptr; }, 30));
        const double waited = E().GetTime().realTime - start;
        EXPECT_GE(waited, 1.0);
        // Time moves in whole frames, so the change may come up to two frames, about 0.033 s, off
        // the drawn value.
        EXPECT_NEAR(waited, drawn, 2 * kFrame + 1e-6) << "the dashboard comes when the drawn wait ends";
        EXPECT_EQ(E().ActiveScene(), "Dashboard");
        EXPECT_EQ(gs->NextScene, "Dashboard");
        EXPECT_EQ(SplashUI::Inst(), nullptr) << "the splash is gone with its scene";
    }
}

TEST_F(ShellTest, ReturningFromAMatchMakesANewDashboardAndGSKeepsTheChoices) {
    Launch(7);
    Load("Dashboard");
    gs->StrikerIndex = 2;
    gs->StrikerSprite = gs->Strikers[2];
    engine::Ref<DashUI> first(DashUI::Inst());
    Click("ModeCARROM");
    Seconds(0.4);
    Click("Local");
    Frames(1);
    ASSERT_EQ(E().ActiveScene(), "Playing");
    ASSERT_NE(BoardScript::Inst(), nullptr);
    EXPECT_FALSE(first) << "the dashboard went with its scene";
    auto avatars = gs->TableAvatar;

    BoardScript::Inst()->onPlayingBtnClick("leave");
    Frames(1);
    EXPECT_EQ(E().ActiveScene(), "Dashboard");
    ASSERT_NE(DashUI::Inst(), nullptr) << "a new dashboard";
    EXPECT_EQ(BoardScript::Inst(), nullptr);
    EXPECT_EQ(gs, GS::Inst()) << "the same global state";
    EXPECT_EQ(gs->Mode, GameMode::Carrom);
    EXPECT_FALSE(gs->isComputer);
    EXPECT_EQ(gs->player1Name, "PLAYER 1");
    EXPECT_EQ(gs->player2Name, "PLAYER 2");
    EXPECT_EQ(gs->TableAvatar, avatars);
    EXPECT_EQ(gs->StrikerIndex, 2);
    EXPECT_EQ(gs->StrikerSprite, gs->Strikers[2]);
}

TEST_F(ShellTest, PreloaderSurvivesScenesAndComesBackToTheFront) {
    Launch();
    Load("Splash");
    ASSERT_NE(Preloader::Inst(), nullptr);
    // This reference is used across the scene load below, which works only because the preloader's
    // object is kept.
    engine::Object& overlay = Preloader::Inst()->GetObject();
    EXPECT_EQ(overlay.LocalScale(), engine::Vector3::Zero()) << "hidden until asked for";
    Load("Dashboard");
    ASSERT_NE(Preloader::Inst(), nullptr) << "survives the scene load";
    Preloader::Inst()->PreloaderOnOff(false);
    EXPECT_FALSE(overlay.ActiveSelf());
    Preloader::Inst()->PreloaderOnOff(true);
    EXPECT_TRUE(overlay.ActiveSelf());
    EXPECT_EQ(overlay.LocalScale(), engine::Vector3::One());
    EXPECT_EQ(E().Roots().back(), &overlay) << "drawn above everything";
    Preloader::Inst()->HidePreloaderAfterTime();
    EXPECT_FALSE(overlay.ActiveSelf());
    EXPECT_EQ(overlay.LocalScale(), engine::Vector3::Zero());
}
