// A subtree seen half a turn round: where its points are seen, and that a
// press is tested against what is seen, not against the unturned world.
#include "engine/ui/UiTestUtil.h"
#include "engine/ui/ViewTurn.h"

using namespace engine;

namespace {

// A table turned about its own place at canvas (100, 0), and around it:
// a piece on it, a seat kept upright in the turn, a banner on the table
// turned back about itself, and a button nobody turns.
class ViewTurnTest : public UiTest {
public:  // named by the cases' table
    Image *table = nullptr, *piece = nullptr, *seat = nullptr, *label = nullptr, *banner = nullptr,
          *bannerEdge = nullptr, *button = nullptr;

    void SetUp() override {
        UiTest::SetUp();
        table = Rect(canvas, "Table", {100, 0}, {600, 600});
        table->GetObject().AddComponent<ViewTurn>();
        piece = Rect(table->GetObjectPtr(), "Piece", {200, 150}, {40, 40});
        seat = Rect(canvas, "Seat", {-250, 700}, {120, 60});
        auto* upright = seat->GetObject().AddComponent<ViewTurn>();
        upright->about.Reset(table->GetObjectPtr());
        upright->keepUpright = true;
        label = Rect(seat->GetObjectPtr(), "Label", {40, 0}, {30, 30});
        banner = Rect(table->GetObjectPtr(), "Banner", {0, 0}, {100, 40});
        banner->GetObject().AddComponent<ViewTurn>();
        bannerEdge = Rect(banner->GetObjectPtr(), "Edge", {40, 0}, {20, 20});
        button = Rect(canvas, "Button", {-400, -850}, {100, 100});
        Frames(1);
    }

protected:
    // Canvas units to world and back (the canvas is 1/192 of a world unit).
    static Vector2 World(Vector2 c) { return c * (1.0f / 192); }
};

}  // namespace

TEST_F(ViewTurnTest, PointsAreSeenWhereTheTurnsPutThemAndPressesFindThem) {
    struct Case {
        const char* name;
        Image* ViewTurnTest::*graphic;
        Vector2 world;  // the graphic's centre, canvas units
        Vector2 seen;   // where it is seen and pressed
        bool turned;
    };
    const Case cases[] = {
        // Turned about the table's centre (100, 0): (300, 150) is seen at (-100, -150).
        {.name = "on the table",
         .graphic = &ViewTurnTest::piece,
         .world = {300, 150},
         .seen = {-100, -150},
         .turned = true},
        // The seat changes ends but stays upright: its label is still to its right.
        {.name = "upright seat",
         .graphic = &ViewTurnTest::seat,
         .world = {-250, 700},
         .seen = {450, -700},
         .turned = false},
        {.name = "upright label",
         .graphic = &ViewTurnTest::label,
         .world = {-210, 700},
         .seen = {490, -700},
         .turned = false},
        // Turned twice, about one centre: back as it was.
        {.name = "banner's edge",
         .graphic = &ViewTurnTest::bannerEdge,
         .world = {140, 0},
         .seen = {140, 0},
         .turned = false},
        {.name = "unturned button",
         .graphic = &ViewTurnTest::button,
         .world = {-400, -850},
         .seen = {-400, -850},
         .turned = false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Object& o = (this->*c.graphic)->GetObject();
        ASSERT_NEAR(o.Position().x, World(c.world).x, 1e-5f);
        const Vector2 seen = ViewTurn::Shown(o, o.Position().XY());
        EXPECT_NEAR(seen.x, World(c.seen).x, 1e-5f);
        EXPECT_NEAR(seen.y, World(c.seen).y, 1e-5f);
        const Vector2 back = ViewTurn::Unshown(o, seen);
        EXPECT_NEAR(back.x, o.Position().x, 1e-5f);
        EXPECT_NEAR(back.y, o.Position().y, 1e-5f);
        EXPECT_EQ(ViewTurn::Turned(o), c.turned);
        // The camera maps through the turns both ways.
        const Vector3 screen = camera->WorldToScreenPoint(o.Position(), o);
        EXPECT_NEAR(screen.x, Screen(c.seen.x, c.seen.y).x, 1e-3f);
        EXPECT_NEAR(screen.y, Screen(c.seen.x, c.seen.y).y, 1e-3f);
        const Vector3 world = camera->ScreenToWorldPoint(screen, o);
        EXPECT_NEAR(world.x, o.Position().x, 1e-5f);
        EXPECT_NEAR(world.y, o.Position().y, 1e-5f);
        // A press where it is seen finds it (a piece on the table over the table's own rect).
        EXPECT_EQ(events->Raycast(Screen(c.seen.x, c.seen.y)), &o);
    }
    // Where the piece would be unturned there is only the table; where the seat would be, nothing.
    EXPECT_EQ(events->Raycast(Screen(300, 150)), table->GetObjectPtr());
    EXPECT_EQ(events->Raycast(Screen(-250, 700)), nullptr);
}

TEST_F(ViewTurnTest, ADirectionIsSeenReversedOnlyUnderAnOddCountOfTurns) {
    const Vector2 up{0.6f, 0.8f};
    EXPECT_EQ(ViewTurn::ShownDirection(piece->GetObject(), up), (Vector2{-0.6f, -0.8f}));
    EXPECT_EQ(ViewTurn::ShownDirection(bannerEdge->GetObject(), up), up);
    EXPECT_EQ(ViewTurn::ShownDirection(button->GetObject(), up), up);
    // A turn switched off turns nothing.
    table->GetObject().GetComponent<ViewTurn>()->SetEnabled(false);
    EXPECT_EQ(ViewTurn::ShownDirection(piece->GetObject(), up), up);
    EXPECT_EQ(events->Raycast(Screen(300, 150)), piece->GetObjectPtr());
}
