// The table seen from the top seat (the online guest's view): turned half a
// turn for the eye, while the slider, the pull and the shot it makes are
// those of the same gestures on the unturned table.
#include "PlayingFixture.h"
#include "backends/render/SdlRenderer.h"
#include "engine/ui/ViewTurn.h"

using engine::Vector2;
using engine::Vector3;

namespace {

class TopSeatViewTest : public PlayingTest {
protected:
    // Seen on the screen: the point of `o`'s subtree through any turn above it.
    Vector2 Seen(Vector3 world, const engine::Object& o) const {
        return cam()->WorldToScreenPoint(world, o).XY();
    }

    // The top side's turn in a match of two players on one device, seen turned or not.
    void OpenTopTurn(bool turned) {
        Open(GameMode::Disc, /*vsComputer=*/false, 3);
        if (turned) scenes::SeeFromTopSeat(*bs);
        GiveTurnTo(1);
        ASSERT_TRUE(WaitForPlayerTurn());
        bs->onShot = [this](int side, const carrom::ShotIntent& i) {
            shotSide = side;
            shot = i;
        };
    }

    // A tap on the top slider's track where `value` is, as the player sees it.
    void TapSlider(float value) {
        engine::Slider* s = bs->topSlider;
        const engine::Object& so = s->GetObject();
        const Vector2 at = Seen(so.TransformPoint({(value - 0.5f) * s->trackWidth, 0, 0}), so);
        input->PointerDown(at);
        Frames(1);
        input->PointerUp(at);
        Frames(2);
    }

    // A press on the striker where it is seen and a pull of `pull` world units
    // against the table direction `aim`, drawn as the player would on this screen.
    void PullAndRelease(Vector2 aim, float pull) {
        const engine::Object& so = striker()->GetObject();
        const Vector2 press = Seen(StrikerPos(), so);
        const Vector2 back = -engine::ViewTurn::ShownDirection(so, aim.Normalized());
        const Vector2 begin = press + back * (input->dragThreshold + 1);
        const Vector2 to = begin + back * (pull * PixelsPerUnit());
        input->PointerDown(press);
        Frames(1);
        input->PointerMove(begin);
        Frames(1);
        for (int i = 1; i <= 6; ++i) {
            input->PointerMove(begin + (to - begin) * (static_cast<float>(i) / 6));
            Frames(1);
        }
        input->PointerUp(to);
        Frames(1);
    }

    int shotSide = -1;
    carrom::ShotIntent shot;
};

}  // namespace

TEST_F(TopSeatViewTest, TheSameGesturesOnTheTurnedTableMakeTheSameShot) {
    struct Case {
        const char* name;
        float slider;
        Vector2 aim;  // in the table's own frame: the top side shoots down the table
        float pull;
    };
    const Case cases[] = {
        {.name = "straight down from the middle", .slider = 0.5f, .aim = {0, -1}, .pull = 0.6f},
        {.name = "cut to one side from the left", .slider = 0.2f, .aim = {0.5f, -0.8f}, .pull = 1.0f},
        {.name = "hard, across from the right", .slider = 0.85f, .aim = {-0.7f, -0.5f}, .pull = 3.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        carrom::ShotIntent shots[2];
        for (bool turned : {false, true}) {
            OpenTopTurn(turned);
            TapSlider(c.slider);
            EXPECT_NEAR(bs->topSlider->Value(), c.slider, 2e-3f) << "turned " << turned;
            PullAndRelease(c.aim, c.pull);
            ASSERT_EQ(shotSide, 1) << "turned " << turned << ": the top side shot";
            shots[turned] = shot;
        }
        EXPECT_NEAR(shots[1].slider, shots[0].slider, 1e-4f);
        EXPECT_NEAR(shots[1].direction.x, shots[0].direction.x, 1e-4f);
        EXPECT_NEAR(shots[1].direction.y, shots[0].direction.y, 1e-4f);
        EXPECT_NEAR(shots[1].strength, shots[0].strength, 1e-3f);
        EXPECT_LT(shots[0].direction.y, 0) << "down the table, in the table's frame";
    }
}

TEST_F(TopSeatViewTest, TheTopSeatIsSeenBelowTheTableUprightAndTheWorldStaysPut) {
    OpenTopTurn(false);
    // With CARROM_SHOT_DIR set, the same table is written as each seat sees it.
    const char* shots = std::getenv("CARROM_SHOT_DIR");
    engine::SdlRenderer* renderer = shots ? engine::InstallOffscreenRenderer(E(), 540, 960) : nullptr;
    CreditToTray(1, Coins("Black", 1, 2));
    CreditToTray(0, Coins("White", 1, 1));
    bs->topSlider->SetValue(0.3f);
    Frames(2);
    if (renderer) renderer->SaveScreenshot(std::string(shots) + "/table-seen-from-the-bottom-seat.png");
    const Vector3 strikerBefore = StrikerPos();
    const Vector3 seatBefore = bs->Player2Img->GetObject().Position();
    scenes::SeeFromTopSeat(*bs);
    Frames(2);
    if (renderer) renderer->SaveScreenshot(std::string(shots) + "/table-seen-from-the-top-seat.png");
    const Vector2 centre = Seen(Vector3(BoardCentre()), bs->GetObject());
    const engine::Object& so = striker()->GetObject();
    const engine::Object& topName = bs->player2NameText->GetObject();
    const engine::Object& bottomName = bs->player1NameText->GetObject();
    // Nothing in the world moved: only the eye turned.
    EXPECT_EQ(StrikerPos(), strikerBefore);
    EXPECT_EQ(bs->Player2Img->GetObject().Position(), seatBefore);
    // The top side's striker, slider and seat are seen under the table's middle, the other seat over it.
    EXPECT_LT(Seen(StrikerPos(), so).y, centre.y);
    EXPECT_LT(Seen(bs->topSlider->GetObject().Position(), bs->topSlider->GetObject()).y, centre.y);
    EXPECT_LT(Seen(topName.Position(), topName).y, centre.y);
    EXPECT_GT(Seen(bottomName.Position(), bottomName).y, centre.y);
    // The names read the right way up; the table and the striker are turned.
    EXPECT_FALSE(engine::ViewTurn::Turned(topName));
    EXPECT_FALSE(engine::ViewTurn::Turned(bottomName));
    EXPECT_FALSE(engine::ViewTurn::Turned(*bs->GetObject().GetComponent<scenes::FoulBanner>()->FoulObj));
    EXPECT_TRUE(engine::ViewTurn::Turned(so));
    // A pocketed piece flies to its tray's world place: it is seen landing on the tray.
    const engine::Object& tray = *bs->topRef;
    const engine::Object& piece = Piece("Black1")->GetObject();
    const Vector2 trayAt = Seen(tray.Position(), tray), pieceAt = Seen(tray.Position(), piece);
    EXPECT_NEAR(trayAt.x, pieceAt.x, 1e-3f);
    EXPECT_NEAR(trayAt.y, pieceAt.y, 1e-3f);
}
