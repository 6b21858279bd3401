// The match's pop-ups and banner as a player sees them. With CARROM_SHOT_DIR
// set, each state is also written there as a picture to look at.
#include <cstdlib>

#include "PlayingFixture.h"
#include "backends/render/SdlRenderer.h"

namespace {
// Does nothing when `r` is null. The tests install a renderer only if CARROM_SHOT_DIR is set, so
// the getenv result is non-null whenever it is used here.
void Shot(engine::SdlRenderer* r, const char* name) {
    if (r) r->SaveScreenshot(std::string(std::getenv("CARROM_SHOT_DIR")) + "/" + name);
}
}  // namespace

TEST_F(PlayingTest, PopUpsAndBannerOnScreen) {
    Open(GameMode::FreeStyle, false, 2);
    // Must follow Open, which replaces the engine that the renderer is installed in.
    engine::SdlRenderer* r =
        std::getenv("CARROM_SHOT_DIR") ? engine::InstallOffscreenRenderer(E(), 540, 960) : nullptr;
    ASSERT_TRUE(WaitForPlayerTurn());

    Foul()->showFoul(true);
    Seconds(0.4);
    EXPECT_EQ(Foul()->FoulObj->LocalScale(), engine::Vector3::One());
    Shot(r, "foul.png");
    Foul()->HideFoul();
    Seconds(0.4);

    bs->onPlayingBtnClick("back");
    Seconds(0.4);
    EXPECT_TRUE(bs->AlertPopup->ActiveSelf());
    Shot(r, "leave.png");
    bs->onPlayingBtnClick("leaveCancel");
    Seconds(0.4);
    EXPECT_FALSE(bs->AlertPopup->ActiveSelf());

    // In FreeStyle a white counts 20, so six make 120 and win; five would stop at 100 and no
    // winner would show.
    for (int i = 1; i <= 6; ++i) {
        Tokan* t = Piece("White" + std::to_string(i));
        t->tokanInPoket();
        // Zero scale is how a FreeStyle flight leaves a piece, so these don't show on the board in
        // the picture.
        t->GetObject().SetLocalScale(engine::Vector3::Zero());
        ASSERT_NO_FATAL_FAILURE(Credit(0, t));
    }
    bs->updateScore();
    // Called directly because no flight lands here to trigger it.
    bs->displayWinner();
    Seconds(0.8);
    EXPECT_TRUE(bs->WinnerPopup->ActiveSelf());
    EXPECT_EQ(WonText(), "CONGRATULATIONS PLAYER 1 WON") << "two players on one device";
    EXPECT_TRUE(Confetti()->IsPlaying());
    Shot(r, "winner.png");
}

TEST_F(PlayingTest, TheComputerShowsItsAimAndPowerBeforeItShoots) {
    Open(GameMode::Disc, true, 6);
    engine::SdlRenderer* r =
        std::getenv("CARROM_SHOT_DIR") ? engine::InstallOffscreenRenderer(E(), 540, 960) : nullptr;
    ASSERT_TRUE(WaitForPlayerTurn());
    // The same hand-over as GiveTurnTo, minus its wait for the set-up to finish, so the next wait
    // can catch the aim as it appears.
    bs->StopSequence("NextTurn");
    bs->_isChangeTurn = true;
    ASSERT_NO_FATAL_FAILURE(SetTurn(1));
    bs->StartSequence(bs->NextTurn(), "NextTurn");
    ASSERT_TRUE(RunUntil([&] { return striker()->strikerRotaterRect->ActiveSelf(); }, 6)) << "no aim shown";
    Seconds(0.6);  // the power grows
    EXPECT_FALSE(bs->isAddedForce) << "it shows its power before the push";
    EXPECT_GT(striker()->getScaleFactor(), 0.3f);
    Shot(r, "computer_aim.png");
    ASSERT_TRUE(RunUntil([&] { return bs->isAddedForce; }, 2));
    EXPECT_FALSE(striker()->strikerRotaterRect->ActiveSelf());
}
