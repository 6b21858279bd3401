// The equipment store: one marked cell per kind; a skin changes only after a
// rewarded video watched to its end, and only the kind chosen on the tab in
// view; the choice is stored at the next pause.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

#include "app/App.h"
#include "app_state/GS.h"
#include "app_state/ToastHelper.h"
#include "backends/audio/Audio.h"
#include "backends/os/Preferences.h"
#include "backends/render/SdlRenderer.h"
#include "carrom/BoardScript.h"
#include "engine/AppLifecycle.h"
#include "engine/Engine.h"
#include "engine/ui/Camera.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/ScrollRow.h"
#include "engine/ui/Text.h"
#include "scenes/carrom/TableViews.h"
#include "sdk/ads/HouseAdNetwork.h"
#include "services/AdTestUtil.h"
#include "services/AdsManager.h"
#include "shell/EquipmentsStore.h"

namespace {

// The board's picture in the running match, as the table's skin set it.
engine::Image* BoardImageOfTheMatch() {
    // The skin component sits on the same object as BoardScript. Without a running match, or
    // without the component, the result is null, so callers first make sure that a match is on.
    auto* skin =
        BoardScript::Inst() ? BoardScript::Inst()->GetObject().GetComponent<scenes::TableSkin>() : nullptr;
    return skin ? skin->BoardImage : nullptr;
}

using Toasts = ToastPlugin::ToastHelper;

// Runs the app headless on an engine of its own, with a house advert network on short timings.
// Time passes only through Step, so waits are counted in frames and do not depend on the speed of
// the machine.
class EquipmentsStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Preferences and lifecycle are shared by the whole process. Skins stored by another test
        // would change the starting index of 0 that the tests count on, so both are wiped before
        // and after each one.
        engine::Preferences::Instance().DeleteAll();
        engine::AppLifecycle::Instance().Reset();
        // Installed before the app is prepared, so the network is already there when the first
        // adverts are asked for.
        net = &engine::ads::HouseAdNetwork::Install(eng, testutil::QuickAds());
        // Always reachable, whatever the real connection of the machine is.
        net->SetReachability([] { return true; });
        app::AppOptions o;
        o.scene = "Store";  // the store opened over the background, as the dashboard's footer does
        o.headless = true;
        input = &app::PrepareEngine(eng, o);
        input->SetScreenSize(540, 960);
        // Sound is switched on because several tests count plays; with it off they could not tell
        // a silent action from a muted one.
        GS::Inst()->isSound = true;
        Step();
    }
    void TearDown() override {
        engine::AppLifecycle::Instance().Reset();
        engine::Preferences::Instance().DeleteAll();
    }

    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            // One frame at a time, each followed by a wait for the network's pending work. Running
            // all the frames first would let adverts arrive at a moment that varies from run to
            // run.
            eng.RunFrames(1, 1.0 / 60);
            net->WaitIdle();
        }
    }
    // The added frame makes up for the cut to a whole number, so at least the time asked for has
    // passed: 0.4 s gives 24 + 1 = 25 frames.
    void Seconds(double s) { Step(static_cast<int>(s * 60) + 1); }
    // A whole-screen tap on an object, through the event system.
    void Tap(engine::Object* o) {
        ASSERT_NE(o, nullptr);
        // The tap goes to a point on the screen and not to the object, so whatever lies on top
        // there receives it. That makes it a test of what is covered as well. A null object fails
        // here but ends only this helper, not the calling test.
        engine::Vector2 at = engine::Camera::Main()->WorldToScreenPoint(o->Position()).XY();
        input->PointerDown(at);
        // Press and release fall in separate frames, as they do with a real finger.
        Step();
        input->PointerUp(at);
        Step();
    }
    // Asked for anew each time, because the store is destroyed on closing and the result is then
    // null.
    EquipmentsStore* Store() const { return EquipmentsStore::Inst(); }
    engine::Object* Adverts() const {
        for (engine::Object* r : eng.Roots())
            if (r->name == "HouseAdverts") return r;
        return nullptr;
    }
    // Top and bottom of a graphic on screen, in world units.
    static std::pair<float, float> Span(engine::Object* o) {
        auto* g = o->GetComponent<engine::Graphic>();
        // Assumes that the position is the middle of the graphic. A height of 100 at scale 0.01
        // gives a half of 0.5, so at y = 3 the pair is 3.5 and 2.5, top first.
        const float half = g->size.y / 2 * o->LossyScale().y;
        return {o->Position().y + half, o->Position().y - half};
    }
    engine::Object* Canvas() const {
        for (engine::Object* r : eng.Roots())
            if (r->name == "Canvas") return r;
        return nullptr;
    }
    int Sounds() const { return GS::Inst()->SFX->PlayCount(); }
    // Indices of the cells whose marker shows.
    static std::vector<int> Marked(const std::vector<engine::Object*>& cells, size_t markerChild) {
        // The marker is child 0 in striker and piece cells but child 1 in board cells, so the
        // caller passes the index. A list is returned so that no mark, or two at once, fails the
        // comparison.
        std::vector<int> out;
        for (size_t i = 0; i < cells.size(); ++i)
            if (cells[i]->Children()[markerChild]->ActiveSelf()) out.push_back(static_cast<int>(i));
        return out;
    }
    void WaitForVideo() {
        // Gives up after 60 frames, one second of game time, so an advert that never loads fails
        // the test instead of hanging it.
        for (int i = 0; i < 60 && !AdsManager::Inst()->isRewardAdAvailable(); ++i) Step();
        ASSERT_TRUE(AdsManager::Inst()->isRewardAdAvailable());
    }
    // Plays the video now showing to its end and closes it, as the player would.
    void WatchToTheEnd() {
        ASSERT_TRUE(net->Shown().showing);
        // The small extra puts the close safely after the end of the video; a close before it
        // forfeits the reward. The length is that of QuickAds, so a test that sets a longer one
        // must put it back before calling this. The two frames afterwards let the reward reach the
        // store.
        Seconds(testutil::QuickAds().videoLength + 0.05);
        net->PressClose();
        Step(2);
    }

    engine::Engine eng;
    // Neither pointer is owned here: both are set in SetUp to what Install and PrepareEngine hand
    // back.
    engine::ads::HouseAdNetwork* net = nullptr;
    engine::EventSystem* input = nullptr;
};

TEST_F(EquipmentsStoreTest, OpensOnTheFirstTabWithTheSkinsInUseMarked) {
    // The store from SetUp opened with the default skins. Marks are set on opening, so it is
    // replaced by a new one after the indices have changed.
    Store()->GetObject().Destroy();
    GS::Inst()->StrikerIndex = 2;
    GS::Inst()->TokanIndex = 1;
    GS::Inst()->BoardIndex = 4;
    eng.Instantiate(GS::Inst()->EquipmentsStore, Canvas());
    Step();
    ASSERT_NE(Store(), nullptr);
    EXPECT_EQ(Marked(Store()->_strickerCells, 0), std::vector<int>{2});
    EXPECT_EQ(Marked(Store()->_piecesCells, 0), std::vector<int>{1});
    EXPECT_EQ(Marked(Store()->_boardsCells, 1), std::vector<int>{4});
    for (int tab = 0; tab < 3; ++tab) {
        EXPECT_EQ(Store()->storeObjs[tab]->ActiveSelf(), tab == 0);
        EXPECT_EQ(Store()->activeLines[tab]->ActiveSelf(), tab == 0);
    }
    EXPECT_FALSE(Store()->AlertOpen());
    // Other tests choose up to index 4 and wrap around at five, so they need at least this many
    // skins of each kind.
    EXPECT_GE(GS::Inst()->Strikers.size(), 5u);
    EXPECT_GE(GS::Inst()->Tokans.size(), 5u);
    EXPECT_GE(GS::Inst()->Boards.size(), 5u);
    EXPECT_EQ(Store()->_strickerCells.size(), GS::Inst()->Strikers.size());
}

TEST_F(EquipmentsStoreTest, TheSkinInUseDoesNothing) {
    struct Case {
        const char* name;
        std::function<void(EquipmentsStore*)> tap;
    };
    const Case cases[] = {
        {"striker", [](EquipmentsStore* s) { s->OnSetStriker(GS::Inst()->StrikerIndex); }},
        {"piece", [](EquipmentsStore* s) { s->OnSetToken(GS::Inst()->TokanIndex); }},
        {"board", [](EquipmentsStore* s) { s->OnSetBoard(GS::Inst()->BoardIndex); }},
    };
    // With a video ready, the silence can only come from the skin being in use already; without
    // one, the toast about missing videos would be a possible answer too.
    WaitForVideo();
    Seconds(2.5);  // the toasts of earlier steps are gone
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int sounds = Sounds();
        c.tap(Store());
        Step();
        EXPECT_EQ(Sounds(), sounds);
        EXPECT_FALSE(Store()->AlertOpen());
        EXPECT_EQ(Toasts::CurrentMessage(), "");
        // Each of the three is -1 while nothing of its kind is chosen, so the sum of -3 means that
        // no choice is waiting.
        EXPECT_EQ(Store()->StrikerIndex + Store()->TokanIndex + Store()->BoardIndex, -3);
    }
}

TEST_F(EquipmentsStoreTest, WithNoVideoReadyAChoiceOnlyToasts) {
    auto s = testutil::QuickAds();
    // From here on the network has no new adverts to give, so the ones already loaded can be used
    // up.
    s.fillRate = 0;
    net->SetSettings(s);
    // The videos loaded at start are used up by a skipped view each.
    WaitForVideo();
    AdsManager::Inst()->showRewardAd();
    Step();
    net->PressClose();
    Seconds(0.3);
    // The loop ends because a fill rate of zero leaves nothing to replace a video that was shown.
    while (AdsManager::Inst()->isRewardAdAvailable()) {
        AdsManager::Inst()->showRewardAd();
        Step();
        net->PressClose();
        Seconds(0.3);
    }
    const int sounds = Sounds();
    // From index 0 this picks piece 1, one that is not in use; the skin in use would return
    // without a toast.
    Store()->OnSetToken((GS::Inst()->TokanIndex + 1) % 5);
    Step();
    EXPECT_EQ(Sounds(), sounds + 1) << "the tap sound";
    EXPECT_EQ(Toasts::CurrentMessage(), "Video ad not available. Please try after some time!");
    EXPECT_FALSE(Store()->AlertOpen());
    EXPECT_EQ(GS::Inst()->TokanIndex, 0);
}

TEST_F(EquipmentsStoreTest, AWholeVideoForPieceThreeChangesThePiecesAndIsStoredAtThePause) {
    WaitForVideo();
    // A reward counts only for the kind whose tab is in view, so the tab is opened before the
    // piece is chosen.
    Store()->onTabBtn(1);
    Store()->OnSetToken(3);
    Seconds(0.4);  // the alert grows in
    EXPECT_TRUE(Store()->AlertOpen());
    EXPECT_FLOAT_EQ(Store()->_alertPopup->LocalScale().x, 1);
    EXPECT_EQ(Store()->_watchMsg->text, "Watch the video ad to get the new piece!");

    Store()->onAlertPopupClick("watch");
    Step();
    EXPECT_EQ(GS::Inst()->TokanIndex, 0) << "nothing before the end of the video";
    EXPECT_TRUE(Store()->AlertOpen()) << "the alert waits for the reward";
    WatchToTheEnd();
    EXPECT_EQ(GS::Inst()->TokanIndex, 3);
    // The sprite is stored beside the index and is checked too, so the two cannot drift apart.
    EXPECT_EQ(GS::Inst()->TokanSprite, GS::Inst()->Tokans[3]);
    EXPECT_EQ(Toasts::CurrentMessage(), "Piece Successfully Changed");
    EXPECT_EQ(Marked(Store()->_piecesCells, 0), std::vector<int>{3});
    EXPECT_FALSE(Store()->AlertOpen());
    EXPECT_EQ(GS::Inst()->StrikerIndex, 0);
    EXPECT_EQ(GS::Inst()->BoardIndex, 0);

    EXPECT_FALSE(engine::Preferences::Instance().HasKey("TokanIndex")) << "stored at the pause, not before";
    engine::AppLifecycle::Instance().Pause();
    // The fallback of -1 tells a missing key from a stored 0.
    EXPECT_EQ(engine::Preferences::Instance().GetInt("TokanIndex", -1), 3);

    // Going back to the pieces before costs another video.
    WaitForVideo();
    Store()->OnSetToken(0);
    Seconds(0.4);
    EXPECT_TRUE(Store()->AlertOpen());
}

TEST_F(EquipmentsStoreTest, AVideoClosedEarlyChangesNothingAndTheAlertStays) {
    WaitForVideo();
    // No tab change is needed, as the store opens on the strikers.
    Store()->OnSetStriker(4);
    Store()->onAlertPopupClick("watch");
    Seconds(0.1);
    net->PressClose();
    // Leaves time for a reward that might arrive late, so the unchanged index is no accident of
    // timing.
    Seconds(0.5);
    EXPECT_EQ(GS::Inst()->StrikerIndex, 0);
    EXPECT_TRUE(Store()->AlertOpen());
    Store()->onAlertPopupClick("close");
    EXPECT_FALSE(Store()->AlertOpen());
    // This is the store's own StrikerIndex, the choice still waiting, and not the one of the same
    // name in GS, which is the skin in use.
    EXPECT_EQ(Store()->StrikerIndex, 4) << "the choice waits until the next tab change";
}

// Adverts are silent: nothing the game can play starts while one opens,
// plays, is closed through its own control, or hands its reward over.
TEST_F(EquipmentsStoreTest, AdvertsOpenAndCloseWithoutASound) {
    // Adds up the plays of every sound source under every root, so a sound from an unexpected
    // place counts as well.
    auto plays = [this] {
        int n = 0;
        for (engine::Object* r : eng.Roots())
            for (auto* s : r->GetComponentsInChildren<engine::SoundSource>(true)) n += s->PlayCount();
        return n;
    };
    WaitForVideo();
    Store()->OnSetStriker(2);
    Seconds(0.4);
    // Taken after the alert has opened, so the tap sound of the choice is already in the number.
    const int before = plays();
    Store()->onAlertPopupClick("watch");
    ASSERT_TRUE(net->Shown().showing);
    Seconds(testutil::QuickAds().videoLength + 0.05);
    // Uses the control on screen instead of PressClose, because a button's usual click sound would
    // come from that very tap.
    Tap(Adverts()->Find("FullScreenAdvert/Close"));
    Step(2);
    // Makes sure the reward was really handed over; otherwise that part of the silence would go
    // untested.
    ASSERT_EQ(GS::Inst()->StrikerIndex, 2);
    Seconds(0.3);
    AdsManager::Inst()->showInterstitialAd();
    ASSERT_TRUE(net->Shown().showing);
    Seconds(testutil::QuickAds().closeDelay + 0.05);
    Tap(Adverts()->Find("FullScreenAdvert/Close"));
    EXPECT_FALSE(net->Shown().showing);
    EXPECT_EQ(plays(), before);
}

TEST_F(EquipmentsStoreTest, ATabChangeBeforeTheVideoEndsAppliesNothing) {
    WaitForVideo();
    Store()->onTabBtn(2);
    Store()->OnSetBoard(2);
    Store()->onAlertPopupClick("watch");
    Step();
    // Changing the tab drops the waiting board choice while the video runs, so the reward that
    // follows finds nothing to apply.
    Store()->onTabBtn(1);
    WatchToTheEnd();
    EXPECT_EQ(GS::Inst()->BoardIndex, 0);
    EXPECT_EQ(GS::Inst()->TokanIndex, 0);
    EXPECT_EQ(Marked(Store()->_boardsCells, 1), std::vector<int>{0});
    EXPECT_FALSE(Store()->AlertOpen()) << "the reward still closes the alert";
}

TEST_F(EquipmentsStoreTest, ClosingShowsAnInterstitialThirtyTimesInAHundred) {
    int shown = 0, closes = 0;
    for (uint64_t seed = 1; seed <= 12; ++seed) {
        Seconds(0.3);  // the interstitials are back
        // Each round closes the store, so the next one needs a new copy; the first round uses the
        // one from SetUp.
        if (!Store()) eng.Instantiate(GS::Inst()->EquipmentsStore, Canvas());
        Step();
        // Draws once to learn the answer, then seeds again so that the store's close gets the same
        // number. The frame that opens the store is run before this, and nothing else may draw
        // between the second seeding and the close.
        eng.GetRandom().Seed(seed);
        const bool expect = eng.GetRandom().Range(0, 100) < EquipmentsStore::kInterstitialChance;
        eng.GetRandom().Seed(seed);
        Store()->onStoreBtn("close");
        Step();
        EXPECT_EQ(Store(), nullptr);
        EXPECT_EQ(net->Shown().showing, expect) << "seed " << seed;
        shown += net->Shown().showing;
        ++closes;
        Seconds(3.5);  // the interstitial's close control appears
        net->PressClose();
        Step();
    }
    // Both outcomes have to occur among the twelve seeds, or a store that always or never showed
    // an advert could slip through.
    EXPECT_GT(shown, 0);
    EXPECT_LT(shown, closes);
}

TEST_F(EquipmentsStoreTest, EscClosesTheAlertFirstThenTheStore) {
    WaitForVideo();
    Store()->OnSetStriker(1);
    Seconds(0.4);
    ASSERT_TRUE(Store()->AlertOpen());
    input->Back();
    Step();
    // Asserted because the alert is read through this pointer, and one Back must not have taken
    // the store along with the alert.
    ASSERT_NE(Store(), nullptr);
    EXPECT_FALSE(Store()->AlertOpen());
    input->Back();
    Step();
    EXPECT_EQ(Store(), nullptr);
}

// By hand, as a player: the board tab, a board, the alert's button, the whole
// video, its close control; then the next match is played on that board.
TEST_F(EquipmentsStoreTest, AChosenBoardIsTheNextMatchsBoard) {
    WaitForVideo();
    EquipmentsStore* store = Store();
    Tap(store->GetObject().Find("Panel/TabBOARD"));
    EXPECT_TRUE(store->storeObjs[2]->ActiveSelf());
    // The row starts on board 0, the one in use, so cell 1 is its neighbour and near enough to be
    // tapped.
    engine::Object* cell = store->_boardsCells[1];
    ASSERT_TRUE(cell->ActiveInHierarchy()) << "the cell next to the centre is on the panel";
    Tap(cell);
    Seconds(0.4);
    ASSERT_TRUE(store->AlertOpen());
    Tap(store->_alertPopup->Find("Watch"));
    ASSERT_TRUE(net->Shown().showing);
    // Only the rewarded kind can pay for a skin; an interstitial here would leave the board
    // unchanged.
    EXPECT_EQ(net->Shown().format, engine::ads::AdFormat::Rewarded);
    Seconds(testutil::QuickAds().videoLength + 0.05);
    // The advert's own close control, drawn over everything.
    engine::Object* adverts = nullptr;
    for (engine::Object* r : eng.Roots())
        if (r->name == "HouseAdverts") adverts = r;
    ASSERT_NE(adverts, nullptr);
    Tap(adverts->Find("FullScreenAdvert/Close"));
    Step(2);
    EXPECT_FALSE(net->Shown().showing);
    EXPECT_EQ(GS::Inst()->BoardIndex, 1);
    EXPECT_EQ(Marked(store->_boardsCells, 1), std::vector<int>{1});

    Tap(store->GetObject().Find("Panel/Close"));
    Seconds(3.5);
    net->PressClose();  // an interstitial, if the draw gave one
    Step();
    // Asks for the instance again, since the local pointer refers to a store that has been
    // destroyed.
    EXPECT_EQ(Store(), nullptr);
    GS::Inst()->LoadNextScene("Playing");
    Step(2);
    ASSERT_NE(BoardScript::Inst(), nullptr);
    EXPECT_EQ(BoardImageOfTheMatch()->sprite, GS::Inst()->Boards[1]);

    // The match's banner, at the top, above the opponent's bar and the board.
    Seconds(0.3);
    ASSERT_EQ(net->Shown().visibleBanners, 1);
    engine::Object* banner = Adverts()->Find("Banner");
    ASSERT_NE(banner, nullptr);
    const float bannerBottom = Span(banner).second;
    // World y grows upwards, so a banner whose bottom is higher than the top of the bar does not
    // overlap it. The same comparison is made for the board.
    EXPECT_GT(bannerBottom, Span(Canvas()->Find("Player2/Panel")).first) << "the opponent's bar stays clear";
    EXPECT_GT(bannerBottom, Span(&BoardImageOfTheMatch()->GetObject()).first);
    // orthographicSize is half the height of the view, so with the camera at the middle it is also
    // the y of the upper edge. The small margin allows for rounding.
    EXPECT_LE(Span(banner).first, engine::Camera::Main()->orthographicSize + 1e-3f) << "on the screen";
}

// The store and the adverts as a player sees them. With CARROM_SHOT_DIR set,
// each state is also written there as a picture.
TEST_F(EquipmentsStoreTest, TheStoreAndItsAdvertsOnScreen) {
    const char* dir = std::getenv("CARROM_SHOT_DIR");
    // Without the variable there is no renderer and shot does nothing, but all the checks still
    // run.
    engine::SdlRenderer* r = dir ? engine::InstallOffscreenRenderer(eng, 540, 960) : nullptr;
    auto shot = [&](const char* name) {
        if (r) r->SaveScreenshot(std::string(dir) + "/" + name);
    };
    WaitForVideo();
    Seconds(2.5);
    const char* tabs[] = {"store-strikers.png", "store-pieces.png", "store-boards.png"};
    for (int tab = 0; tab < 3; ++tab) {
        Store()->onTabBtn(tab);
        Seconds(0.3);
        EXPECT_TRUE(Store()->storeObjs[tab]->ActiveSelf());
        shot(tabs[tab]);
    }
    Store()->OnSetBoard(2);
    Seconds(0.4);
    EXPECT_TRUE(Store()->AlertOpen());
    shot("store-alert.png");

    auto s = testutil::QuickAds();
    // Long enough to stop in the middle and read the countdown, which the usual short video would
    // not allow.
    s.videoLength = 15;
    net->SetSettings(s);
    Store()->onAlertPopupClick("watch");
    Seconds(6);
    auto* countdown = Adverts()->Find("FullScreenAdvert/Countdown")->GetComponent<engine::Text>();
    // 6 s are run as 361 frames, about 6.02 s. That leaves 8.98 s, shown rounded up as 9, and
    // fills 6.02 / 15, or about 0.4, of the bar.
    EXPECT_EQ(countdown->text, "Reward in 9 s");
    EXPECT_NEAR(Adverts()->Find("FullScreenAdvert/Progress")->GetComponent<engine::Image>()->fillAmount, 0.4f,
                0.02f);
    shot("advert-rewarded.png");
    // Brings the total to about 15.1 s, just past the end of the video.
    Seconds(9.1);
    EXPECT_EQ(countdown->text, "Reward earned! Close to collect it");
    net->PressClose();
    Step(2);
    EXPECT_EQ(GS::Inst()->BoardIndex, 2);

    // Puts the short length back because WatchToTheEnd waits only that long.
    s.videoLength = testutil::QuickAds().videoLength;
    s.closeDelay = 3;
    net->SetSettings(s);
    Seconds(0.3);
    AdsManager::Inst()->showInterstitialAd();
    Seconds(1);
    EXPECT_TRUE(net->Shown().showing);
    EXPECT_FALSE(Adverts()->Find("FullScreenAdvert/Close")->ActiveSelf()) << "not before its wait";
    shot("advert-interstitial.png");
    // Together with the first second this makes about 3.1 s, just over the delay of 3 set above.
    Seconds(2.1);
    EXPECT_TRUE(Adverts()->Find("FullScreenAdvert/Close")->ActiveSelf());
    net->PressClose();
    Step();

    Store()->onTabBtn(0);
    Store()->OnSetStriker(3);
    Store()->onAlertPopupClick("watch");
    WatchToTheEnd();
    Seconds(0.3);
    // Each kind needs its own tab and its own video; the striker won before must survive the
    // change of pieces.
    Store()->onTabBtn(1);
    Store()->OnSetToken(4);
    Store()->onAlertPopupClick("watch");
    WatchToTheEnd();
    EXPECT_EQ(GS::Inst()->StrikerIndex, 3);
    EXPECT_EQ(GS::Inst()->TokanIndex, 4);
    GS::Inst()->LoadNextScene("Playing");
    Seconds(2);
    EXPECT_EQ(net->Shown().visibleBanners, 1);
    shot("match-new-skins-banner.png");
}

}  // namespace

TEST_F(EquipmentsStoreTest, ATappedCellComesToTheCentreAndTheVideoNeverShowsTheStore) {
    // Only the open tab's row is in view, so the boards have to be brought up before their cells
    // can be tapped.
    Store()->onTabBtn(2);
    Step();
    const std::vector<engine::Object*>& cells = Store()->_boardsCells;
    ASSERT_GE(cells.size(), 3u);
    // The row is two levels above a cell, so the lookup depends on that nesting.
    auto* row = cells[0]->Parent()->Parent()->GetComponent<engine::ScrollRow>();
    ASSERT_NE(row, nullptr);
    // The cell next to the one in the centre, small at the row's side; tapped, it slides in, full size.
    const int centre = row->CenteredIndex();
    // Takes the neighbour after the centre, or the one before it when the centre is the last: with
    // five cells, 0 gives 1 and 4 gives 3.
    const int side = centre + 1 < static_cast<int>(cells.size()) ? centre + 1 : centre - 1;
    EXPECT_LT(cells[static_cast<size_t>(side)]->LocalScale().x, 0.95f);
    Tap(cells[static_cast<size_t>(side)]);
    Seconds(0.5);
    EXPECT_EQ(row->CenteredIndex(), side);
    EXPECT_NEAR(cells[static_cast<size_t>(side)]->Position().x, row->GetObject().Position().x, 1e-3f);
    EXPECT_NEAR(cells[static_cast<size_t>(side)]->LocalScale().x, 1.0f, 0.02f);
    // The store's own rewarded videos show the games, never the store's skins, however many come.
    const engine::SpritePtr store = engine::LoadSprite("ads/house_skins.svg");
    for (int video = 0; video < 5; ++video) {
        // Always the board after the one in use, since the skin in use opens no alert. With five
        // boards the rounds choose 1, 2, 3, 4 and 0.
        Store()->OnSetBoard((GS::Inst()->BoardIndex + 1) % static_cast<int>(cells.size()));
        // A failed assertion inside a helper leaves only the helper; this wrapper ends the test as
        // well, so it does not go on without a video.
        ASSERT_NO_FATAL_FAILURE(WaitForVideo());
        Store()->onAlertPopupClick("watch");
        Step(2);
        engine::Object* ads = Adverts();
        ASSERT_NE(ads, nullptr);
        engine::Object* creative = nullptr;
        // The picture sits two levels below the adverts' root, so the children of each child are
        // searched by name.
        for (engine::Object* o : ads->Children())
            for (engine::Object* c : o->Children())
                if (c->name == "Creative") creative = c;
        ASSERT_NE(creative, nullptr) << "video " << video;
        EXPECT_NE(creative->GetComponent<engine::Image>()->sprite, store) << "video " << video;
        // The video has to be seen through: the reward moves BoardIndex on, and the next round
        // takes its choice from it.
        ASSERT_NO_FATAL_FAILURE(WatchToTheEnd());
    }
}
