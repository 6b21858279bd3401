// What the program sets up before a match opens from the command line: the
// global state as the dashboard leaves it, and preferences saved on pause.
#include <gtest/gtest.h>

#include <CLI/CLI.hpp>
#include <filesystem>

#include "app/App.h"
#include "app_state/GS.h"
#include "app_state/ToastHelper.h"
#include "backends/os/AppServices.h"
#include "backends/os/Preferences.h"
#include "carrom/BoardScript.h"
#include "engine/AppLifecycle.h"
#include "engine/Engine.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Input.h"
#include "shell/DashUI.h"

// These tests start the game in-process: a CLI-style AppOptions goes through app::PrepareEngine
// into an Engine, which is then run for a few frames or seconds so that the scene opens and input
// is handled. Results are read back through process-wide access points such as GS::Inst() and
// BoardScript::Inst(), not from PrepareEngine's options. The order matters: options are filled in
// before PrepareEngine, and the scene's objects are looked up only after the engine has run. Later
// tests drive the same path further, with a queued Esc key, a pause, toasts, a change of scene and
// a forced offline start.
TEST(Boot, CommandLineMatchIsSetUpAsTheDashboardWould) {
    struct Case {
        std::string mode, opponent;
        GameMode expected;
        const char* player1;
        const char* player2;
    };
    // The rows change mode and opponent together, so both sets of names are covered: "local" seats
    // two numbered players, "computer" seats YOU against COMPUTER.
    const Case cases[] = {{"Carrom", "local", GameMode::Carrom, "PLAYER 1", "PLAYER 2"},
                          {"FreeStyle", "computer", GameMode::FreeStyle, "YOU", "COMPUTER"}};
    for (const Case& c : cases) {
        engine::Engine eng;
        app::AppOptions o;
        o.scene = "Playing";
        o.mode = c.mode;
        o.opponent = c.opponent;
        app::PrepareEngine(eng, o);
        eng.RunFrames(2);
        // ASSERT rather than EXPECT, because the next lines dereference the pointer.
        ASSERT_NE(GS::Inst(), nullptr);
        EXPECT_EQ(GS::Inst()->Mode, c.expected);
        EXPECT_EQ(GS::Inst()->isComputer, c.opponent == "computer");
        EXPECT_EQ(GS::Inst()->player1Name, c.player1);
        EXPECT_EQ(GS::Inst()->player2Name, c.player2);
        EXPECT_NE(GS::Inst()->TableAvatar[0], GS::Inst()->TableAvatar[1]);
        ASSERT_NE(BoardScript::Inst(), nullptr);
        // The name has to reach the label on the board as well as the global state.
        EXPECT_EQ(BoardScript::Inst()->player2NameText->text, c.player2);
    }
}

TEST(Boot, PauseAndQuitSaveThePreferencesAndTheIconIsWritten) {
    // Cleared first, so that a 0 stored by an earlier run cannot satisfy the vibrate check below.
    engine::Preferences::Instance().DeleteAll();
    engine::Engine eng;
    app::AppOptions o;
    o.scene = "Playing";
    app::PrepareEngine(eng, o);
    eng.RunFrames(1);
    EXPECT_TRUE(std::filesystem::exists(GS::Inst()->GameIconPath)) << GS::Inst()->GameIconPath;
    GS::Inst()->isVibrate = false;
    engine::AppLifecycle::Instance().Pause();
    engine::Preferences::Instance().Reload();
    // The fallback of 1 is the opposite of the value set above, so a key that was never stored
    // reads as 1 and fails.
    EXPECT_EQ(engine::Preferences::Instance().GetInt("vibrate", 1), 0) << "saved when the app pauses";
    EXPECT_EQ(engine::Preferences::Instance().GetString("version"), engine::AppServices::Version());
}

TEST(Boot, EscInAMatchAsksWhetherToLeave) {
    engine::Engine eng;
    app::AppOptions o;
    o.scene = "Playing";
    engine::EventSystem& es = app::PrepareEngine(eng, o);
    eng.RunFrames(2);
    // Queueing only leaves the key waiting; the frame run next delivers it, so the popup is
    // checked after that.
    es.Queue({engine::InputEvent::Kind::KeyDown, {}, engine::kKeyEscape});
    eng.RunFrames(1);
    EXPECT_TRUE(BoardScript::Inst()->AlertPopup->ActiveSelf());
    EXPECT_FALSE(eng.QuitRequested());
}

// A match to watch: the computer at both seats, each with its own name, in the
// match opened from the command line and in the next one the dashboard opens;
// Esc still asks whether to leave, and leaving reaches the dashboard.
TEST(Boot, ADemoHandsEveryMatchToTheComputerAndEscStillLeaves) {
    engine::Engine eng;
    app::AppOptions o;
    o.scene = "Playing";
    o.mode = "Disc";
    o.demo = true;
    engine::EventSystem& es = app::PrepareEngine(eng, o);
    eng.RunFrames(2);
    // This pointer is used again after both scene changes, while BoardScript::Inst() is fetched
    // anew for the second match.
    GS* gs = GS::Inst();
    ASSERT_NE(gs, nullptr);
    ASSERT_NE(BoardScript::Inst(), nullptr);
    EXPECT_TRUE(gs->isDemo);
    EXPECT_EQ(BoardScript::Inst()->player1NameText->text, "COMPUTER 1");
    EXPECT_EQ(BoardScript::Inst()->player2NameText->text, "COMPUTER 2");
    for (int side : {0, 1}) EXPECT_TRUE(BoardScript::Inst()->ComputerPlays(side)) << side;

    es.Queue({engine::InputEvent::Kind::KeyDown, {}, engine::kKeyEscape});
    eng.RunFrames(1);
    ASSERT_TRUE(BoardScript::Inst()->AlertPopup->ActiveSelf()) << "Esc asks whether to leave";
    EXPECT_FALSE(eng.QuitRequested());
    BoardScript::Inst()->onPlayingBtnClick("leave");
    eng.RunFrames(2);
    ASSERT_EQ(eng.ActiveScene(), "Dashboard");
    ASSERT_NE(DashUI::Inst(), nullptr);

    // Whichever opponent the dashboard is asked for, the demo goes on.
    DashUI::Inst()->onDashboardButtonClick("local");
    eng.RunFrames(2);
    ASSERT_EQ(eng.ActiveScene(), "Playing");
    ASSERT_NE(BoardScript::Inst(), nullptr);
    // Without the demo, "local" gives PLAYER 1 and PLAYER 2, as in the first test, so these names
    // show that the demo won.
    EXPECT_EQ(gs->player1Name, "COMPUTER 1");
    EXPECT_EQ(gs->player2Name, "COMPUTER 2");
    for (int side : {0, 1}) EXPECT_TRUE(BoardScript::Inst()->ComputerPlays(side)) << side;
    eng.RunSeconds(2.5);
    EXPECT_TRUE(BoardScript::Inst()->IsComputerTurn());
    EXPECT_FALSE(BoardScript::Inst()->_isPlayerTurn) << "no turn waits for a player";
}

TEST(Boot, ToastShowsForItsDurationAndANewOneReplacesIt) {
    engine::Engine eng;
    app::AppOptions o;
    o.scene = "Playing";
    app::PrepareEngine(eng, o);
    GS::Inst()->ShowToastMsg("Video ad not available. Please try after some time!", 2);
    EXPECT_EQ(ToastPlugin::ToastHelper::CurrentMessage(),
              "Video ad not available. Please try after some time!");
    // No frame runs between the two calls, so the first message must give way at once instead of
    // being waited out.
    GS::Inst()->ShowToastMsg("second", 1);
    eng.RunSeconds(2.5);
    EXPECT_EQ(ToastPlugin::ToastHelper::CurrentMessage(), "second") << "code 1 is the long toast";
    // 2.5 s plus 1.5 s makes 4 s: the long toast is still up at 2.5 s and gone by 4 s.
    eng.RunSeconds(1.5);
    EXPECT_EQ(ToastPlugin::ToastHelper::CurrentMessage(), "");
}

TEST(Boot, OfflineMakesTheDeviceReportNoNetworkAndAPlainStartOpensTheSplash) {
    for (bool offline : {true, false}) {
        engine::Engine eng;
        app::AppOptions o;
        CLI::App cli;
        app::RegisterOptions(cli, o);
        std::vector<std::string> args;
        if (offline) args.push_back("--offline");
        // CLI11 expects a vector of arguments in reverse order, which makes no difference with one
        // argument at most; an empty vector is the plain start.
        cli.parse(args);
        app::PrepareEngine(eng, o);
        eng.RunFrames(1);
        EXPECT_EQ(eng.ActiveScene(), "Splash") << "a plain start opens the splash";
        // When not forced offline, the expected value follows the machine's own network, so the
        // test also holds on a host without one.
        EXPECT_EQ(GS::Inst()->internetAvail(), !offline && engine::AppServices::InternetReachability() !=
                                                               engine::Reachability::NotReachable);
        if (offline) {
            EXPECT_EQ(engine::AppServices::InternetReachability(), engine::Reachability::NotReachable);
        }
    }
    // The forced state is static and outlives the engine, so it is cleared for the tests that
    // follow.
    engine::AppServices::SetForcedOffline(false);
}
