// Turn set-up, the two-player turn timer, the end of a match and the in-match commands.
#include "PlayingFixture.h"
#include "backends/os/AppServices.h"
#include "computer/Computer.h"
#include "shell/DashUI.h"
#include "shell/Settings.h"

using engine::Vector3;

// Adds nothing to its base, so the tests work through the shared fixture: they open a match, let
// game time run in steps, put the board into a state by hand, and read its fields directly. A test
// that needs a second match opens it again over the first.
class TurnTest : public PlayingTest {};

// The opponent matters on side 1 alone: against the computer neither slider shows and the turn is
// the computer's, while with two players the top slider shows and it is a player's turn. The
// striker's parent goes by the side, whoever plays it.
TEST_F(TurnTest, SlidersAndRolesPerSideAndOpponent) {
    struct Case {
        bool vsComputer;
        int side;
        bool bottomSlider, topSlider, playerTurn, computerTurn;
    };
    const Case cases[] = {
        {true, 0, true, false, true, false},
        {true, 1, false, false, false, true},
        {false, 0, true, false, true, false},
        {false, 1, false, true, true, false},
    };
    for (const Case& c : cases) {
        Open(GameMode::Carrom, c.vsComputer, 4);
        Seconds(0.6);
        ASSERT_NO_FATAL_FAILURE(GiveTurnTo(c.side));
        EXPECT_EQ(bs->bottomSlider->GetObject().ActiveSelf(), c.bottomSlider) << c.vsComputer << c.side;
        EXPECT_EQ(bs->topSlider->GetObject().ActiveSelf(), c.topSlider) << c.vsComputer << c.side;
        EXPECT_EQ(bs->_isPlayerTurn, c.playerTurn) << c.vsComputer << c.side;
        EXPECT_EQ(bs->_isComputerTurn, c.computerTurn) << c.vsComputer << c.side;
        EXPECT_EQ(striker()->GetObject().Parent(),
                  c.side == 0 ? bs->BottomStrikerParent : bs->TopStrikerParent);
        // The computer's play may still be waiting as a delayed call or may already be running as
        // a sequence when this is reached, so either one passes.
        if (c.computerTurn) {
            EXPECT_TRUE(bs->IsInvoking("TakeRoboTurn") || Computer::Inst()->RunningSequences() > 0);
        }
    }
}

TEST_F(TurnTest, QueenGlowAtEightInCarromOnly) {
    for (GameMode mode : {GameMode::Carrom, GameMode::Disc, GameMode::FreeStyle}) {
        Open(mode, false, 4);
        Seconds(0.6);
        // The eight pieces are credited before the hand-over, so that they are already in the tray
        // when the turn is set up and the glow is decided.
        ASSERT_NO_FATAL_FAILURE(CreditToTray(0, Coins("White", 1, 8)));
        ASSERT_NO_FATAL_FAILURE(GiveTurnTo(0));
        EXPECT_EQ(bs->kingGlowAnimObj->ActiveInHierarchy(), mode == GameMode::Carrom) << GameModeName(mode);
    }
}

TEST_F(TurnTest, VibratesAtATurnOnlyWhenSwitchedOn) {
    for (bool on : {true, false}) {
        Open(GameMode::Disc, false, 4, [on](GS& g) { g.isVibrate = on; });
        // The counter is a running total, so the test compares differences. Reading it before the
        // 0.6 s wait puts both the match's first moments and the hand-over inside the window,
        // where two vibrations are expected.
        int before = engine::AppServices::VibrateCount();
        Seconds(0.6);
        ASSERT_NO_FATAL_FAILURE(GiveTurnTo(1));
        EXPECT_EQ(engine::AppServices::VibrateCount() - before, on ? 2 : 0) << on;
    }
}

TEST_F(TurnTest, TwoPlayerTurnPassesAfterTwentySecondsWithoutAShot) {
    Open(GameMode::Disc, false, 4);
    ASSERT_TRUE(WaitForPlayerTurn());
    EXPECT_FLOAT_EQ(bs->Player1TurnImg->fillAmount, 1.0f);
    EXPECT_FLOAT_EQ(bs->Player2TurnImg->fillAmount, 0.0f);
    Seconds(10);
    EXPECT_NEAR(bs->Player1TurnImg->fillAmount, 0.5f, 0.01f) << "the bar drains over 20 s";
    EXPECT_EQ(bs->First_Turn, 0);
    // This brings the total to 20.3 s: past the 20 s limit, but short of the next turn's set-up
    // 0.5 s after it.
    Seconds(10.3);
    EXPECT_EQ(bs->First_Turn, 1) << "400 ticks of 0.05 s and the turn passes";
    // Now about 20.9 s in, the new turn has been running for some 0.4 s of its 20 s. Its bar has
    // already drained to about 0.98, hence a lower bound and not exactly 1.
    Seconds(0.6);
    EXPECT_GT(bs->Player2TurnImg->fillAmount, 0.95f) << "the other side's bar is full again";
    EXPECT_FLOAT_EQ(bs->Player1TurnImg->fillAmount, 0.0f);
}

TEST_F(TurnTest, TimerDoesNotPassAMovingOrResolvedTurn) {
    // A shot released just before the time runs out is resolved as usual: the
    // timer must not pass the turn under it (that would pass it twice).
    Open(GameMode::Disc, false, 4);
    ASSERT_TRUE(WaitForPlayerTurn());
    ClearTableExcept();
    // Leaves 0.6 s of the 20 s for the pull, so the shot is released in time but is still being
    // resolved when the limit goes by.
    Seconds(19.4);
    Pull({0, 1}, 1.8f);
    ASSERT_TRUE(bs->isAddedForce);
    ASSERT_TRUE(RunUntil([&] { return bs->_isChangeTurn; }, 10));
    EXPECT_EQ(bs->shotsResolved, 1);
    EXPECT_EQ(bs->First_Turn, 1);
    // With two sides, a second pass would bring First_Turn back to 0, so it is read again once the
    // hand-over has had time to finish.
    Seconds(0.6);
    EXPECT_EQ(bs->First_Turn, 1);

    Open(GameMode::Disc, false, 4);
    ASSERT_TRUE(WaitForPlayerTurn());
    Seconds(19.5);
    // Set by hand with no shot behind it, so nothing else hands the turn over. The clock then runs
    // to 20.5 s, and a change of First_Turn could come from the timer.
    bs->_isChangeTurn = true;  // the shot was just resolved and the hand-over is under way
    Seconds(1.0);
    EXPECT_EQ(bs->First_Turn, 0);
}

TEST_F(TurnTest, WhenTheTimerPassesTheTurnNoReleaseShoots) {
    // Between the timer passing the turn and the next turn's set-up (0.5 s) a
    // release must not fire a shot nobody resolves: neither of an aim that was
    // held when the time ran out, nor of one begun after it.
    for (bool heldThrough : {true, false}) {
        Open(GameMode::Disc, false, 4);
        ASSERT_TRUE(WaitForPlayerTurn());
        // The places of all pieces are kept so that the end of the test can show that the release
        // pushed none of them.
        std::vector<Vector3> at;
        for (Tokan* t : bs->AllTokans) at.push_back(t->GetObject().Position());
        Seconds(19.6);
        if (heldThrough) {
            BeginPull({0, 1}, 1.8f);
            ASSERT_TRUE(bs->_isDrag);
        }
        // Stops as soon as the turn has passed, which puts the release or the new pull below
        // inside the 0.5 s gap before the next set-up.
        ASSERT_TRUE(RunUntil([&] { return bs->First_Turn == 1; }, 1)) << heldThrough;
        // The pass itself must drop an aim that is still held; the release that follows then has
        // no drag to turn into a shot.
        EXPECT_FALSE(bs->_isDrag) << heldThrough;
        if (heldThrough) {
            Release();
        } else {
            Pull({0, 1}, 1.8f);
        }
        EXPECT_FALSE(bs->isAddedForce) << heldThrough;
        EXPECT_LT(striker()->rb->Velocity().Length(), 1e-3f) << heldThrough;
        Seconds(1.0);
        EXPECT_EQ(bs->First_Turn, 1) << heldThrough;
        EXPECT_TRUE(bs->_isPlayerTurn && bs->_isTurnStarted) << "the other side's turn is set up";
        EXPECT_EQ(bs->shotsResolved, 0) << heldThrough;
        for (size_t i = 0; i < at.size(); ++i)
            EXPECT_LT((bs->AllTokans[i]->GetObject().Position() - at[i]).Length(), 1e-4f)
                << bs->AllTokans[i]->GetObject().name << (heldThrough ? " (held through)" : " (after)");
    }
}

TEST_F(TurnTest, NoTimerAgainstTheComputer) {
    Open(GameMode::Disc, true, 4);
    ASSERT_TRUE(WaitForPlayerTurn());
    EXPECT_FALSE(bs->IsInvoking("TurnAnimation"));
    // Longer than the 20 s limit for two players, so a timer running here by mistake would have
    // passed the turn.
    Seconds(25);
    EXPECT_EQ(bs->First_Turn, 0);
    EXPECT_TRUE(bs->_isPlayerTurn);
}

TEST_F(TurnTest, WinnerMessages) {
    struct Case {
        GameMode mode;
        bool vsComputer;
        int bottom, top;  // credited pieces
        const char* message;
        bool celebrates;
        bool watch = false;  // a match to watch: the computer at both seats
    };
    const Case cases[] = {
        {GameMode::Disc, true, 9, 3, "CONGRATULATIONS YOU WON", true},
        {GameMode::Disc, true, 2, 9, "Oooppss! YOU LOSE", false},
        // Two people on one device: each is named by seat, the bottom one is player 1.
        {GameMode::Carrom, false, 4, 9, "CONGRATULATIONS PLAYER 2 WON", true},
        {GameMode::Disc, false, 9, 4, "CONGRATULATIONS PLAYER 1 WON", true},
        {GameMode::Carrom, false, 9, 9, "CONGRATULATIONS PLAYER 1 WON", true},  // the bottom side wins ties
        // Nobody watching loses: the winning computer is named and celebrated.
        {GameMode::Disc, true, 9, 3, "CONGRATULATIONS COMPUTER 1 WON", true, true},
        {GameMode::Carrom, true, 2, 9, "CONGRATULATIONS COMPUTER 2 WON", true, true},
    };
    for (const Case& c : cases) {
        // Naming the std::function type on the second arm lets both arms of the conditional share
        // one type.
        Open(c.mode, c.vsComputer, 4, c.watch ? Watch : std::function<void(GS&)>{});
        Seconds(0.6);
        ASSERT_NO_FATAL_FAILURE(CreditToTray(0, Coins("White", 1, c.bottom)));
        ASSERT_NO_FATAL_FAILURE(CreditToTray(1, Coins("Black", 1, c.top)));
        // Called directly, so no shot has to be played: the verdict is reached from the trays just
        // filled.
        bs->displayWinner();
        EXPECT_TRUE(bs->WinnerPopup->ActiveSelf());
        EXPECT_EQ(WonText(), c.message);
        EXPECT_EQ(Confetti()->IsPlaying(), c.celebrates) << c.message;
        EXPECT_FALSE(bs->IsInvoking("TurnAnimation"));
        // The same clip is expected for a win and for a loss; the confetti is what tells them
        // apart.
        EXPECT_EQ(gs->SFX->LastPlayed(), gs->_Clips[5].get());
    }
}

// Adds up the points step by step: six blacks at 10 make 60 and show no pop-up, the queen's 50
// makes 110, still short, and the seventh black reaches exactly 120, which is enough to win.
TEST_F(TurnTest, FreeStyleWinnerAtOneHundredTwentyPoints) {
    Open(GameMode::FreeStyle, false, 4);
    Seconds(0.6);
    ASSERT_NO_FATAL_FAILURE(CreditToTray(1, Coins("Black", 1, 6)));  // six blacks: 60 points
    bs->displayWinner();
    EXPECT_FALSE(bs->WinnerPopup->ActiveSelf());
    ASSERT_TRUE(
        StageMatch(*bs, [](carrom::MatchState& s) { s.King_Winner_Index = 1; }));  // the queen: 50 more
    ASSERT_NO_FATAL_FAILURE(CreditToTray(1, Coins("Black", 7, 7)));                // and a seventh black: 120
    bs->displayWinner();
    EXPECT_TRUE(bs->WinnerPopup->ActiveSelf());
    EXPECT_EQ(WonText(), "CONGRATULATIONS PLAYER 2 WON");
    EXPECT_EQ(ScoreOf(1), "<size=20>120</size>/120");
}

TEST_F(TurnTest, EveryLaterFlightShowsThePopUpAgain) {
    Open(GameMode::Disc, true, 4);
    Seconds(0.6);
    ASSERT_NO_FATAL_FAILURE(CreditToTray(0, Coins("White", 1, 9)));
    bs->displayWinner();
    // Hidden by hand, so that its return can be seen to come from the next landing.
    bs->WinnerPopup->SetActive(false);
    int plays = gs->SFX->PlayCount();
    // Running the piece's completion callback directly stands in for a real flight; it must bring
    // the pop-up back and play one more sound.
    bs->AllTokans[0]->onComplete();  // another piece lands in a tray
    EXPECT_TRUE(bs->WinnerPopup->ActiveSelf());
    EXPECT_EQ(gs->SFX->PlayCount(), plays + 1);
}

TEST_F(TurnTest, InMatchCommands) {
    Open(GameMode::Carrom, false, 4);
    Seconds(0.6);
    int plays = gs->SFX->PlayCount();
    bs->onPlayingBtnClick("nonsense");
    EXPECT_EQ(gs->SFX->PlayCount(), plays + 1) << "an unknown word only taps";
    EXPECT_FALSE(bs->AlertPopup->ActiveSelf());

    bs->onPlayingBtnClick("back");
    EXPECT_TRUE(bs->AlertPopup->ActiveSelf());
    Seconds(0.4);
    EXPECT_EQ(bs->AlertBgPopup->LocalScale(), Vector3::One());
    bs->onPlayingBtnClick("leaveCancel");
    Seconds(0.4);
    EXPECT_FALSE(bs->AlertPopup->ActiveSelf());

    bs->onPlayingBtnClick("setting");
    // One sound for each of the four commands so far: the unknown word, back, leaveCancel and
    // setting.
    EXPECT_EQ(gs->SFX->PlayCount(), plays + 4);
    Frames(1);
    ASSERT_NE(Settings::Inst(), nullptr) << "the settings pop-up opens over the match";

    // The Ref turns false once its object is destroyed, whereas the plain pointer bs would dangle.
    // That is why bs is fetched anew after the restart.
    engine::Ref<BoardScript> before(bs);
    bs->onPlayingBtnClick("restart");
    Frames(1);
    EXPECT_EQ(gs->NextScene, "Playing");
    EXPECT_FALSE(before) << "a fresh match";
    bs = BoardScript::Inst();
    engine::Ref<BoardScript> match(bs);
    bs->onPlayingBtnClick("leave");
    // NextScene is set within the call, but the scene itself changes during the following frame,
    // so the active scene is checked after it.
    EXPECT_EQ(gs->NextScene, "Dashboard");
    Frames(1);
    EXPECT_EQ(E().ActiveScene(), "Dashboard") << "leaving really changes the scene";
    EXPECT_FALSE(match) << "the match is gone";
    EXPECT_NE(DashUI::Inst(), nullptr) << "and the dashboard is up";
}

TEST_F(TurnTest, FoulBannerUnfoldsFromFlatEachTime) {
    Open(GameMode::Carrom, false, 4);
    Seconds(0.6);
    Foul()->showFoul(true);
    // Short enough to catch the banner partly unfolded, so a second call that carried on from
    // there would show a height above 0.
    Seconds(0.15);
    Foul()->showFoul(true);  // shown again while it unfolds
    EXPECT_FLOAT_EQ(Foul()->FoulObj->LocalScale().y, 0.0f) << "starts again from flat";
    Seconds(0.4);
    EXPECT_FLOAT_EQ(Foul()->FoulObj->LocalScale().y, 1.0f);
    Foul()->HideFoul();
    // The banner is switched off after its closing animation, not within the call, so the test
    // waits before looking.
    Seconds(0.4);
    EXPECT_FALSE(Foul()->FoulObj->ActiveSelf());
}
