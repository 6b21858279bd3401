// A pull too weak to shoot says so before the release: the strength pointer
// greys and "release to cancel" shows beside the striker; the release shoots
// nothing. With CARROM_SHOT_DIR set, the cue is written there.
#include <cstdlib>

#include "PlayingFixture.h"
#include "backends/render/SdlRenderer.h"
#include "carrom/RuleNumbers.h"
#include "scenes/carrom/CancelCue.h"

using engine::Vector2;

TEST_F(PlayingTest, AWeakPullShowsTheCancelCueAndShootsNothing) {
    for (bool topSeat : {false, true}) {
        SCOPED_TRACE(topSeat ? "the top seat of a two-player match" : "the bottom seat");
        Open(GameMode::Disc, !topSeat, 3);
        engine::SdlRenderer* shots = std::getenv("CARROM_SHOT_DIR") && !topSeat
                                         ? engine::InstallOffscreenRenderer(E(), 540, 960)
                                         : nullptr;
        ASSERT_TRUE(WaitForPlayerTurn());
        if (topSeat) {
            GiveTurnTo(1);
            ASSERT_TRUE(WaitForPlayerTurn());
        }
        auto* cue = E().FindComponent<scenes::CancelCue>();
        ASSERT_NE(cue, nullptr);
        const Vector2 aim = topSeat ? Vector2{0.2f, -1} : Vector2{0.2f, 1};
        const engine::Vector3 before = StrikerPos();
        auto* pointer = striker()->pointIndicatorRect->GetComponent<engine::Image>();

        BeginPull(aim, 0.15f * rules::kFullPull);
        EXPECT_TRUE(cue->Showing());
        EXPECT_TRUE(cue->label->ActiveSelf());
        EXPECT_EQ(pointer->sprite, cue->off) << "greyed";
        const Vector2 note = cue->label->Position().XY();
        EXPECT_NEAR((note - StrikerPos().XY()).Length(), cue->gap, 1e-3f);
        EXPECT_LT(std::abs(note.x - BoardCentre().x), std::abs(StrikerPos().x - BoardCentre().x) + cue->gap)
            << "on the side towards the middle";
        if (shots) {
            shots->Draw();
            shots->SaveScreenshot(std::string(std::getenv("CARROM_SHOT_DIR")) + "/screenshot-cancel-cue.png");
        }
        Release();
        EXPECT_FALSE(bs->isAddedForce) << "nothing shot";
        EXPECT_EQ(StrikerPos(), before);
        EXPECT_FALSE(cue->label->ActiveSelf()) << "gone with the release";
        EXPECT_EQ(pointer->sprite, cue->live);

        // Past the threshold the pointer is itself again and the shot goes.
        ASSERT_TRUE(WaitForPlayerTurn());
        BeginPull(aim, 0.3f * rules::kFullPull);
        EXPECT_FALSE(cue->Showing());
        EXPECT_FALSE(cue->label->ActiveSelf());
        EXPECT_EQ(pointer->sprite, cue->live);
        Release();
        EXPECT_TRUE(bs->isAddedForce);
    }
}
