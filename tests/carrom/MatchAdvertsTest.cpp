// The adverts of a match: the banner at the top, clear of everything on the
// table, and the interstitial of a match's end over the winner pop-up.
#include <algorithm>
#include <string>
#include <vector>

#include "PlayingFixture.h"
#include "engine/ui/Graphic.h"
#include "sdk/ads/HouseAdNetwork.h"
#include "services/AdTestUtil.h"
#include "services/AdsManager.h"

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

struct Box {
    float left, bottom, right, top;
    bool Overlaps(const Box& o) const {
        const float e = 1e-3f;  // touching edges do not count
        return left < o.right - e && o.left < right - e && bottom < o.top - e && o.bottom < top - e;
    }
};

Box BoxOf(const engine::Graphic& g) {
    engine::Vector2 c[4];
    g.WorldCorners(c);
    Box b{c[0].x, c[0].y, c[0].x, c[0].y};
    for (const auto& p : c) {
        b.left = std::min(b.left, p.x);
        b.right = std::max(b.right, p.x);
        b.bottom = std::min(b.bottom, p.y);
        b.top = std::max(b.top, p.y);
    }
    return b;
}

// Every graphic drawn now under `o`, with its path, the backdrop left out.
void Drawn(engine::Object* o, const std::string& path, std::vector<std::pair<std::string, Box>>& out) {
    if (!o->ActiveInHierarchy()) return;
    const engine::Vector3 scale = o->LossyScale();
    if (scale.x == 0 || scale.y == 0) return;
    auto* g = o->GetComponent<engine::Graphic>();
    if (g && g->Enabled() && g->color.a > 0 && o->name != "Background") out.emplace_back(path, BoxOf(*g));
    for (engine::Object* c : o->Children()) Drawn(c, path + "/" + c->name, out);
}

TEST_F(MatchAdvertsTest, TheBannerCoversNothingOfTheTable) {
    for (GameMode mode : {GameMode::Disc, GameMode::FreeStyle}) {
        OpenWithAdverts(mode);
        ASSERT_TRUE(RunUntil([this] {
            net->WaitIdle();
            return net->Shown().visibleBanners == 1 && bs->_isTurnStarted;
        }));
        engine::Object* adverts = nullptr;
        for (engine::Object* r : E().Roots())
            if (r->name == "HouseAdverts") adverts = r;
        ASSERT_NE(adverts, nullptr);
        engine::Object* banner = adverts->Find("Banner");
        ASSERT_NE(banner, nullptr);
        const Box strip = BoxOf(*banner->GetComponent<engine::Graphic>());
        EXPECT_LE(strip.top, cam()->orthographicSize + 1e-3f) << "on the screen";

        std::vector<std::pair<std::string, Box>> drawn;
        for (engine::Object* r : E().Roots())
            if (r->name == "Canvas") Drawn(r, r->name, drawn);
        ASSERT_GT(drawn.size(), 20u);
        for (const auto& [path, box] : drawn)
            EXPECT_FALSE(strip.Overlaps(box)) << path << " under the banner";
    }
}

// The winner pop-up has been read for a while before the match end's advert
// opens over it; the chance of one stays 80 in 100.
TEST_F(MatchAdvertsTest, MostMatchEndsShowAnInterstitialOnceTheWinnerHasBeenSeen) {
    OpenWithAdverts(GameMode::Disc);
    for (int i = 1; i <= 9; ++i)
        for (Tokan* t : bs->AllTokans)
            if (t->GetObject().name == "White" + std::to_string(i)) {
                t->tokanInPoket();
                ASSERT_NO_FATAL_FAILURE(Credit(0, t));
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
        EXPECT_FALSE(net->Shown().showing) << "the result comes first";
        StepSeconds(BoardScript::kResultSecondsBeforeAdvert - 0.1);
        EXPECT_FALSE(net->Shown().showing) << "still the result alone";
        StepSeconds(0.15);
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

// The winning shot may send several pieces to their trays: each flight draws
// for the interstitial again, and a draw while one is up must not take it
// away or stack another on it.
TEST_F(MatchAdvertsTest, ALaterFlightKeepsTheInterstitialThatIsUp) {
    OpenWithAdverts(GameMode::Disc);
    for (int i = 1; i <= 9; ++i)
        for (Tokan* t : bs->AllTokans)
            if (t->GetObject().name == "White" + std::to_string(i)) {
                t->tokanInPoket();
                ASSERT_NO_FATAL_FAILURE(Credit(0, t));
            }
    bs->updateScore();
    StepSeconds(0.5);  // every unit of both networks is loaded
    int seed = 1;
    for (;; ++seed) {  // a seed whose first draw shows an interstitial
        E().GetRandom().Seed(static_cast<uint64_t>(seed));
        bs->displayWinner();
        StepSeconds(BoardScript::kResultSecondsBeforeAdvert);
        if (net->Shown().showing) break;
        ASSERT_LT(seed, 20);
    }
    const std::string unit = net->Shown().unitId;
    StepSeconds(testutil::QuickAds().closeDelay / 2);
    for (int flight = 0; flight < 6; ++flight) {
        bs->displayWinner();
        Step();
        ASSERT_TRUE(net->Shown().showing);
        EXPECT_EQ(net->Shown().unitId, unit) << "the same advert stays up";
        EXPECT_GT(net->Shown().elapsed, testutil::QuickAds().closeDelay / 3) << "and is not started over";
    }
    StepSeconds(testutil::QuickAds().closeDelay);
    net->PressClose();
    Step(2);
    EXPECT_FALSE(net->Shown().showing) << "nothing was waiting under it";
    StepSeconds(0.3);
    AdsManager::Inst()->showInterstitialAd();
    EXPECT_TRUE(net->Shown().showing) << "the next match end finds an interstitial";
}

// A player quick to the buttons leaves with the advert the match end drew,
// not without it, so the chance is the same for them.
TEST_F(MatchAdvertsTest, LeavingBeforeTheWaitStillShowsTheDrawnInterstitial) {
    for (const char* command : {"restart", "leave"}) {
        OpenWithAdverts(GameMode::Disc);
        CreditToTray(0, Coins("White", 1, 9));
        StepSeconds(0.5);
        int seed = 1;
        for (;; ++seed) {  // a seed whose draw calls for the advert
            E().GetRandom().Seed(static_cast<uint64_t>(seed));
            bs->WinnerPopup->SetActive(false);
            bs->displayWinner();
            if (bs->IsInvoking(BoardScript::kWinnerAdvert)) break;
            ASSERT_LT(seed, 20);
        }
        Step();
        ASSERT_FALSE(net->Shown().showing);
        bs->onPlayingBtnClick(command);
        Step();
        EXPECT_TRUE(net->Shown().showing) << command;
        EXPECT_EQ(net->Shown().format, engine::ads::AdFormat::Interstitial) << command;
    }
}

// A full-screen advert over a two-player turn is no time the player had: the
// clock stands still under it, however long it stays, and runs on after it.
TEST_F(MatchAdvertsTest, AFullScreenAdvertStopsTheTurnTimer) {
    OpenWithAdverts(GameMode::Carrom);
    ASSERT_TRUE(WaitForPlayerTurn());
    StepSeconds(2);  // both interstitial units are loaded, two seconds of the turn gone
    const int side = bs->First_Turn;
    engine::Image* bar = side == 0 ? bs->Player1TurnImg : bs->Player2TurnImg;
    ASSERT_TRUE(bs->IsInvoking(BoardScript::kTurnTimer));
    AdsManager::Inst()->showInterstitialAd();
    Step();
    ASSERT_TRUE(net->Shown().showing);
    const float before = bar->fillAmount;
    StepSeconds(25);  // longer than a whole turn
    EXPECT_TRUE(net->Shown().showing);
    EXPECT_FLOAT_EQ(bar->fillAmount, before) << "the timer stood still";
    EXPECT_EQ(bs->First_Turn, side) << "the turn was not passed under the advert";
    EXPECT_EQ(bs->turnsTimedOut, 0);

    net->PressClose();
    Step(2);
    ASSERT_FALSE(net->Shown().showing);
    StepSeconds(1);
    EXPECT_LT(bar->fillAmount, before) << "and runs on once it is closed";
    EXPECT_NEAR(bar->fillAmount, before - 1.0f / bs->time, 0.01f) << "from where it was";
    EXPECT_TRUE(bs->_isPlayerTurn);
}

}  // namespace
