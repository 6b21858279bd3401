// The player's record: a match's end is recorded once, written to disk at
// once, and read back by the next launch; stored values that cannot be right
// fall back with a warning and leave the rest of the record alone.
#include <cstdlib>

#include "app_state/MatchClock.h"
#include "app_state/Statistics.h"
#include "backends/os/ServicesTestUtil.h"
#include "backends/render/SdlRenderer.h"
#include "carrom/PlayingFixture.h"
#include "shell/DashUI.h"
#include "shell/Settings.h"
#include "shell/StatisticsPage.h"

// Plays matches to a chosen end by filling the two trays and calling displayWinner, then follows
// the record from the running global state to the file, the next launch and the statistics page.
// The record lives in the process-wide preferences, so the fixture empties them round a test, in
// memory and on disk. MatchClock::recording must be on when a match ends, or nothing is counted.
// Relaunch destroys the playing engine, so a test must not use bs or gs after it until Open has
// run again.
class StatisticsTest : public PlayingTest {
protected:
    void SetUp() override {
        engine::Preferences::Instance().DeleteAll();
        // Relaunch reads the file again, so emptying the store in memory alone would let an older
        // record back in.
        engine::Preferences::Instance().Save();
        // A static flag that one test switches off; set here, it does not depend on how that test
        // ended.
        MatchClock::recording = true;
    }
    void TearDown() override {
        m_engine.reset();
        engine::Preferences::Instance().DeleteAll();
        engine::Preferences::Instance().Save();
    }
    // A match that the bottom side (won) or the top side ends after `seconds`.
    void PlayTo(GameMode mode, bool vsComputer, bool bottomWins, double seconds) {
        Open(mode, vsComputer, 4);
        Seconds(seconds);
        // Tray 0 is the bottom side's. A win is 9 white against 2 black, a loss 4 against 9, so a
        // lost match still adds 4 pieces to the player's count.
        ASSERT_NO_FATAL_FAILURE(CreditToTray(0, Coins("White", 1, bottomWins ? 9 : 4)));
        ASSERT_NO_FATAL_FAILURE(CreditToTray(1, Coins("Black", 1, bottomWins ? 2 : 9)));
        bs->displayWinner();
        ASSERT_TRUE(bs->WinnerPopup->ActiveSelf());
    }
    // What a new launch reads: the file on disk, a fresh global state.
    Statistics Relaunch() {
        m_engine.reset();
        engine::Preferences::Instance().Reload();
        engine::Engine local;
        scenes::BuildGlobalState(local);
        // Returned by value: the global state it is copied from goes away with the local engine.
        return GS::Inst()->statistics;
    }
};

TEST_F(StatisticsTest, AMatchResultIsRecordedOnceSavedAtOnceAndReadBackAfterARestart) {
    PlayTo(GameMode::Disc, true, true, 2.0);
    bs->displayWinner();  // a later flight shows the pop-up again: still one match
    const Statistics& s = gs->statistics;
    EXPECT_EQ(s.Of(GameMode::Disc, true).played, 1);
    EXPECT_EQ(s.Of(GameMode::Disc, true).won, 1);
    EXPECT_EQ(s.GamePlay, 1);
    EXPECT_EQ(s.GameWon, 1);
    EXPECT_EQ(s.longestStreak, 1);
    EXPECT_EQ(s.piecesPocketed, 9);
    EXPECT_NEAR(s.fastestWin, 2.0, 0.1);
    // On disk already, before any pause or quit.
    engine::Preferences onDisk(engine::Preferences::Instance().Path());
    // A second Preferences object reads the file itself, so the count must have been saved
    // already. The default of -1 tells a missing key from a stored 0.
    EXPECT_EQ(onDisk.GetInt(Statistics::Key(GameMode::Disc, true, "won"), -1), 1);

    // Another win, slower, then a local loss: the streak ends, the longest stays.
    PlayTo(GameMode::Disc, true, true, 5.0);
    // Win, win, loss takes the current streak through 1, 2 and 0, while the longest stays at 2. At
    // 1 second this match is the shortest of the three, so it also shows that a loss does not set
    // the fastest win.
    PlayTo(GameMode::Carrom, false, false, 1.0);
    const Statistics after = Relaunch();
    const struct {
        const char* name;
        int32_t got, want;
    } rows[] = {
        {"Disc against the computer, played", after.Of(GameMode::Disc, true).played, 2},
        {"Disc against the computer, won", after.Of(GameMode::Disc, true).won, 2},
        {"Carrom between two players, played", after.Of(GameMode::Carrom, false).played, 1},
        {"Carrom between two players, won", after.Of(GameMode::Carrom, false).won, 0},
        {"FreeStyle untouched", after.Of(GameMode::FreeStyle, true).played, 0},
        {"all played", after.GamePlay, 3},
        {"all won", after.GameWon, 2},
        {"the run of wins ended", after.currentStreak, 0},
        {"the longest run", after.longestStreak, 2},
        {"pieces into the player's tray", after.piecesPocketed, 9 + 9 + 4},
    };
    for (const auto& r : rows) EXPECT_EQ(r.got, r.want) << r.name;
    EXPECT_NEAR(after.fastestWin, 2.0, 0.1) << "the slower win is not the fastest";
}

TEST_F(StatisticsTest, AMatchToWatchOrTheHarnessesIsNotThePlayers) {
    Open(GameMode::Disc, true, 4, Watch);
    Seconds(0.5);
    ASSERT_NO_FATAL_FAILURE(CreditToTray(0, Coins("White", 1, 9)));
    bs->displayWinner();
    EXPECT_EQ(gs->statistics.GamePlay, 0);
    // The match that follows is a win against the computer, which would count with the flag on.
    MatchClock::recording = false;
    PlayTo(GameMode::Disc, true, true, 0.5);
    EXPECT_EQ(gs->statistics.GamePlay, 0);
    MatchClock::recording = true;
}

TEST_F(StatisticsTest, ABadStoredValueFallsBackWithAWarningAndTheRestIsKept) {
    const std::string played = Statistics::Key(GameMode::Carrom, true, "played");
    const std::string won = Statistics::Key(GameMode::Carrom, true, "won");
    // A bad value is replaced by one that fits its neighbours. With 3 won, an unreadable played
    // becomes 3; with 5 played, 12 won is cut to 5; a current run of 4 lifts the longest from 3 to
    // 4. The fastest win of 2000000000 ms is about 23 days, over the week allowed, and becomes 0,
    // meaning none.
    const struct {
        const char* name;
        std::function<void(engine::Preferences&)> store;
        std::function<bool(const Statistics&)> fellBack;
    } cases[] = {
        {"a text where a count belongs: played is at least what was won",
         [&](engine::Preferences& p) { p.SetString(played, "many"); },
         [](const Statistics& s) { return s.Of(GameMode::Carrom, true).played == 3; }},
        {"a negative count", [&](engine::Preferences& p) { p.SetInt(won, -4); },
         [](const Statistics& s) { return s.Of(GameMode::Carrom, true).won == 0; }},
        {"more won than played", [&](engine::Preferences& p) { p.SetInt(won, 12); },
         [](const Statistics& s) { return s.Of(GameMode::Carrom, true).won == 5; }},
        {"a longer current run than the longest", [](engine::Preferences& p) { p.SetInt("stats.streak", 4); },
         [](const Statistics& s) { return s.longestStreak == 4; }},
        {"a fastest win longer than a week",
         [](engine::Preferences& p) { p.SetInt("stats.fastestWinMs", 2000000000); },
         [](const Statistics& s) { return s.fastestWin == 0; }},
    };
    for (const auto& c : cases) {
        engine::Preferences& p = engine::Preferences::Instance();
        p.DeleteAll();
        // A sound record round the bad value.
        p.SetInt(played, 5);
        p.SetInt(won, 3);
        // Its "won" partner is left unset: a missing key reads as 0 and adds no warning to the one
        // expected.
        p.SetInt(Statistics::Key(GameMode::Disc, false, "played"), 7);
        p.SetInt("stats.longestStreak", 3);
        p.SetInt("stats.streak", 1);
        p.SetInt("stats.fastestWinMs", 95000);
        // Comes after the sound values, so that it overwrites one of them, and before the save
        // that Relaunch depends on.
        c.store(p);
        p.Save();
        testutil::LogCapture log;
        const Statistics s = Relaunch();
        EXPECT_EQ(log.Warnings(), 1) << c.name << "\n" << log.All();
        EXPECT_NE(log.All().find("statistics"), std::string::npos) << c.name;
        EXPECT_TRUE(c.fellBack(s)) << c.name;
        EXPECT_EQ(s.Of(GameMode::Disc, false).played, 7) << c.name << ": the other values are kept";
        EXPECT_TRUE(engine::Preferences(p.Path()).HasKey(played)) << c.name << ": the file is left as it was";
    }
}

// The page from the settings shows the record as it stands; with
// CARROM_SHOT_DIR set it is written there at 360x640 as well.
TEST_F(StatisticsTest, TheStatisticsPageFromTheSettingsShowsTheRecord) {
    PlayTo(GameMode::Carrom, false, false, 3.0);
    PlayTo(GameMode::Disc, true, true, 95.0);
    PlayTo(GameMode::Disc, true, true, 125.0);
    gs->LoadNextScene("Dashboard");
    Seconds(0.5);
    engine::SdlRenderer* r =
        std::getenv("CARROM_SHOT_DIR") ? engine::InstallOffscreenRenderer(E(), 360, 640) : nullptr;
    ASSERT_NE(DashUI::Inst(), nullptr);
    DashUI::Inst()->onFooterClick("setting");
    Seconds(0.4);
    ASSERT_NE(Settings::Inst(), nullptr);
    Settings::Inst()->onSettingsBtn("statistics");
    Seconds(0.8);
    StatisticsPage* page = StatisticsPage::Inst();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->GetObject().Parent(), Settings::Inst() ? nullptr : &DashUI::Inst()->GetObject());
    // A tally reads won / played, with matches against the computer in column 0 and those between
    // two players in column 1. The two Disc wins give 2 / 2, the lost Carrom match 0 / 1, and the
    // pieces add up to 4 + 9 + 9 = 22.
    EXPECT_EQ(page->tallies[0][0]->text, "2 / 2");
    EXPECT_EQ(page->tallies[0][1]->text, "0 / 0");
    EXPECT_EQ(page->tallies[1][1]->text, "0 / 1");
    EXPECT_EQ(page->tallies[2][0]->text, "0 / 0");
    EXPECT_EQ(page->longestStreak->text, "2");
    EXPECT_EQ(page->piecesPocketed->text, "22");
    EXPECT_EQ(page->fastestWin->text, "1:35");
    EXPECT_EQ(page->totals->text, "Matches played: 3    won: 2");
    if (r) r->SaveScreenshot(std::string(std::getenv("CARROM_SHOT_DIR")) + "/screenshot-statistics.png");
    // Part seconds round up, so 4.2 shows as 0:05 and 59.5 carries over to 1:00. Zero stands for
    // no win yet and shows a dash, and minutes run past 59 without turning into hours.
    const struct {
        double seconds;
        const char* shown;
    } times[] = {{0, "\xe2\x80\x94"}, {4.2, "0:05"}, {59.5, "1:00"}, {61, "1:01"}, {3600, "60:00"}};
    for (const auto& t : times) EXPECT_EQ(StatisticsPage::FormatDuration(t.seconds), t.shown) << t.seconds;
}
