// The interstitial of a match's end: over the winner pop-up, most times a match ends.
#include "PlayingFixture.h"
#include "platform/ads/HouseAdNetwork.h"
#include "services/AdTestUtil.h"

namespace {

class MatchAdvertsTest : public PlayingTest {
protected:
    // A two-player match (nothing shoots by itself) with the local advert network on.
    void OpenWithAdverts(GameMode mode) {
        Open(mode, false, 3, [this](GS&) {
            net = &engine::ads::HouseAdNetwork::Install(E(), testutil::QuickAds());
            net->SetReachability([] { return true; });
        });
    }
    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            Frames(1);
            net->WaitIdle();
        }
    }
    void StepSeconds(double s) { Step(static_cast<int>(s / kFrame) + 1); }

    engine::ads::HouseAdNetwork* net = nullptr;
};

TEST_F(MatchAdvertsTest, MostMatchEndsShowAnInterstitialBeforeTheWinner) {
    OpenWithAdverts(GameMode::Disc);
    for (int i = 1; i <= 9; ++i)
        for (Tokan* t : bs->AllTokans)
            if (t->GetObject().name == "White" + std::to_string(i)) {
                t->tokanInPoket();
                bs->bottomTokanInPocket.push_back(&t->GetObject());
            }
    bs->updateScore();

    // The winner's celebration draws from the same source before the advert's
    // draw, so the count over many seeded ends is what is checked: 80 in 100
    // gives 32 of 40 give or take a few; 30 in 100, always or never are far off.
    int shown = 0;
    const int ends = 40;
    for (int seed = 1; seed <= ends; ++seed) {
        StepSeconds(0.3);  // both interstitial units are loaded again
        ASSERT_FALSE(net->Shown().showing);
        E().GetRandom().Seed(static_cast<uint64_t>(seed));
        bs->WinnerPopup->SetActive(false);
        bs->displayWinner();  // each later flight into a tray declares the winner again
        EXPECT_TRUE(bs->WinnerPopup->ActiveSelf());
        if (!net->Shown().showing) continue;
        ++shown;
        EXPECT_EQ(net->Shown().format, engine::ads::AdFormat::Interstitial);
        StepSeconds(testutil::QuickAds().closeDelay + 0.05);
        net->PressClose();
        Step(2);
        EXPECT_FALSE(net->Shown().showing);
        EXPECT_TRUE(bs->WinnerPopup->ActiveSelf()) << "the winner is there once the advert is closed";
    }
    EXPECT_GE(shown, 25);
    EXPECT_LT(shown, ends);
}

}  // namespace
