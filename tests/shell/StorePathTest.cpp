// The store as a player goes through it: a board chosen, the whole video
// watched with the time stepped, and the next match drawn on that board,
// looked at in the frame the renderer draws.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/App.h"
#include "app_state/GS.h"
#include "backends/os/Preferences.h"
#include "backends/render/SdlRenderer.h"
#include "carrom/BoardScript.h"
#include "engine/AppLifecycle.h"
#include "engine/Engine.h"
#include "engine/ui/Camera.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "scenes/carrom/TableViews.h"
#include "sdk/ads/HouseAdNetwork.h"
#include "services/AdTestUtil.h"
#include "shell/EquipmentsStore.h"

namespace {

// The board's picture in the running match, as the table's skin set it.
engine::Image* BoardImageOfTheMatch() {
    auto* skin =
        BoardScript::Inst() ? BoardScript::Inst()->GetObject().GetComponent<scenes::TableSkin>() : nullptr;
    return skin ? skin->BoardImage : nullptr;
}

struct Rgb {
    double r = 0, g = 0, b = 0;
    double DistanceTo(const Rgb& o) const {
        return std::abs(r - o.r) + std::abs(g - o.g) + std::abs(b - o.b);
    }
};

constexpr double kVideo = 4;  // seconds the rewarded video plays

class StorePathTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A choice stored on disk by an earlier run must not be the first match's board.
        engine::Preferences::Instance().DeleteAll();
        engine::Preferences::Instance().Save();
        engine::AppLifecycle::Instance().Reset();
        auto s = testutil::QuickAds();
        s.videoLength = kVideo;
        net = &engine::ads::HouseAdNetwork::Install(eng, s);
        net->SetReachability([] { return true; });
        app::AppOptions o;
        o.scene = "Playing";
        o.opponent = "local";  // nobody shoots: the table waits
        o.headless = true;
        input = &app::PrepareEngine(eng, o);
        input->SetScreenSize(540, 960);
        renderer = engine::InstallOffscreenRenderer(eng, 540, 960);
        Seconds(1);
    }
    void TearDown() override {
        engine::AppLifecycle::Instance().Reset();
        engine::Preferences::Instance().DeleteAll();
        engine::Preferences::Instance().Save();
    }
    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            eng.RunFrames(1, 1.0 / 60);
            net->WaitIdle();
        }
    }
    void Seconds(double s) { Step(static_cast<int>(s * 60) + 1); }
    void Tap(engine::Object* o) {
        ASSERT_NE(o, nullptr);
        engine::Vector2 at = engine::Camera::Main()->WorldToScreenPoint(o->Position()).XY();
        input->PointerDown(at);
        Step();
        input->PointerUp(at);
        Step();
    }
    engine::Object* Adverts() const {
        for (engine::Object* r : eng.Roots())
            if (r->name == "HouseAdverts") return r;
        return nullptr;
    }
    // Closes the full-screen advert that is up, if any, once it may be closed.
    void DismissAdvert() {
        if (!net->Shown().showing) return;
        Seconds(testutil::QuickAds().closeDelay + 0.05);
        Tap(Adverts()->Find("FullScreenAdvert/Close"));
        Step();
    }
    // The mean colour of a patch of the board's playing surface in the frame
    // drawn now: left of the centre circle, inside the left baseline, clear of
    // the turn banner and of the first match's hint.
    Rgb BoardSurface() {
        std::vector<uint8_t> rgba;
        int w = 0, h = 0;
        EXPECT_TRUE(renderer->ReadFrame(rgba, w, h));
        const engine::Image* board = BoardImageOfTheMatch();
        const engine::Object& o = board->GetObject();
        const float half = board->size.y / 2 * o.LossyScale().y;
        const engine::Vector2 point =
            engine::Camera::Main()
                ->WorldToScreenPoint(o.Position() + engine::Vector3{-0.5f * half, 0, 0})
                .XY();
        const engine::Vector2 at{point.x, static_cast<float>(h) - point.y};  // points count up, rows down
        Rgb sum;
        int n = 0;
        for (int y = static_cast<int>(at.y) - 4; y <= static_cast<int>(at.y) + 4; ++y)
            for (int x = static_cast<int>(at.x) - 4; x <= static_cast<int>(at.x) + 4; ++x) {
                if (x < 0 || y < 0 || x >= w || y >= h) continue;
                const uint8_t* p = &rgba[(static_cast<size_t>(y) * w + x) * 4];
                sum.r += p[0];
                sum.g += p[1];
                sum.b += p[2];
                ++n;
            }
        EXPECT_GT(n, 0);
        return n ? Rgb{sum.r / n, sum.g / n, sum.b / n} : Rgb{};
    }
    // The next match, from the top, to its first turn.
    void NextMatch() {
        GS::Inst()->LoadNextScene("Playing");
        for (int i = 0; i < 240 && !(BoardScript::Inst() && BoardScript::Inst()->_isTurnStarted); ++i) Step();
        ASSERT_NE(BoardScript::Inst(), nullptr);
        Seconds(0.5);
    }

    engine::Engine eng;
    engine::ads::HouseAdNetwork* net = nullptr;
    engine::EventSystem* input = nullptr;
    engine::SdlRenderer* renderer = nullptr;
};

TEST_F(StorePathTest, ABoardPaidForWithAWholeVideoIsTheBoardOfTheNextMatch) {
    ASSERT_NE(renderer, nullptr);
    ASSERT_EQ(BoardImageOfTheMatch()->sprite, GS::Inst()->Boards[0]);
    const Rgb before = BoardSurface();

    GS::Inst()->LoadNextScene("Store");
    Seconds(0.5);
    DismissAdvert();
    EquipmentsStore* store = EquipmentsStore::Inst();
    ASSERT_NE(store, nullptr);
    Tap(store->GetObject().Find("Panel/TabBOARD"));
    Tap(store->_boardsCells[1]);
    Seconds(0.4);
    ASSERT_TRUE(store->AlertOpen());
    Tap(store->_alertPopup->Find("Watch"));
    ASSERT_TRUE(net->Shown().showing);
    for (double t = 0; t < kVideo - 0.25; t += 0.5) {  // the video plays on: nothing changes yet
        Seconds(0.5);
        ASSERT_TRUE(net->Shown().showing);
        EXPECT_EQ(GS::Inst()->BoardIndex, 0) << t << " s into the video";
    }
    Seconds(0.3);
    EXPECT_EQ(net->Shown().remaining, 0) << "played to its end";
    Tap(Adverts()->Find("FullScreenAdvert/Close"));
    Step();
    EXPECT_EQ(GS::Inst()->BoardIndex, 1);
    Tap(store->GetObject().Find("Panel/Close"));
    DismissAdvert();

    NextMatch();
    EXPECT_EQ(BoardImageOfTheMatch()->sprite, GS::Inst()->Boards[1]);
    const Rgb after = BoardSurface();
    EXPECT_GT(after.DistanceTo(before), 60) << "the surface is drawn in the new board's colours";
    if (const char* dir = std::getenv("CARROM_SHOT_DIR"))
        renderer->SaveScreenshot(std::string(dir) + "/match-new-board.png");
}

}  // namespace
