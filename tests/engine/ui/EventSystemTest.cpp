// Which object a press, a click and a drag reach, and the Input state.
#include "backends/physics/Physics2D.h"
#include "engine/ui/UiTestUtil.h"

using namespace engine;

namespace {

// Logs the pointer and drag events it gets as "name:Event".
struct Probe : Component {
    std::vector<std::string>* log = nullptr;
    bool pointer = true, drag = false;
    std::vector<PointerEvent> drags;
    bool HandlesPointer() const override { return pointer; }
    bool HandlesDrag() const override { return drag; }
    void Say(const char* what) { log->push_back(GetObject().name + ":" + what); }
    void OnPointerDown(PointerEvent&) override { Say("Down"); }
    void OnPointerUp(PointerEvent&) override { Say("Up"); }
    void OnPointerClick(PointerEvent&) override { Say("Click"); }
    void OnBeginDrag(PointerEvent& e) override {
        Say("BeginDrag");
        drags.push_back(e);
    }
    void OnDrag(PointerEvent& e) override {
        Say("Drag");
        drags.push_back(e);
    }
    void OnEndDrag(PointerEvent& e) override {
        Say("EndDrag");
        drags.push_back(e);
    }
};

class EventSystemTest : public UiTest {
protected:
    std::vector<std::string> log;
    Probe* Listen(Object* o, bool pointer, bool drag) {
        auto* p = o->AddComponent<Probe>();
        p->log = &log;
        p->pointer = pointer;
        p->drag = drag;
        return p;
    }
};

}  // namespace

TEST_F(EventSystemTest, PressGoesToTheTopMostGraphicInDrawOrder) {
    // Three overlapping rects: A, then B over it, then A's child C over A but
    // under B because B is a later sibling of A.
    auto* a = Rect(canvas, "A", {0, 0}, {400, 400});
    auto* c = Rect(a->GetObjectPtr(), "C", {-150, 0}, {200, 200});
    auto* b = Rect(canvas, "B", {150, 0}, {200, 200});
    for (auto* g : {a, b, c}) Listen(g->GetObjectPtr(), true, false);

    EXPECT_EQ(events->Raycast(Screen(0, 150)), a->GetObjectPtr());
    EXPECT_EQ(events->Raycast(Screen(-150, 0)), c->GetObjectPtr());
    EXPECT_EQ(events->Raycast(Screen(120, 0)), b->GetObjectPtr());
    EXPECT_EQ(events->Raycast(Screen(0, 500)), nullptr);

    // Moving A after B puts A and its child on top.
    a->GetObject().SetAsLastSibling();
    EXPECT_EQ(events->Raycast(Screen(120, 0)), a->GetObjectPtr());

    // Hidden, disabled or non-raycast graphics are looked through.
    c->raycastTarget = false;
    EXPECT_EQ(events->Raycast(Screen(-150, 0)), a->GetObjectPtr());
    a->SetEnabled(false);
    EXPECT_EQ(events->Raycast(Screen(120, 0)), b->GetObjectPtr());
    a->SetEnabled(true);
    a->GetObject().SetActive(false);
    EXPECT_EQ(events->Raycast(Screen(120, 0)), b->GetObjectPtr());
}

TEST_F(EventSystemTest, PointerEventsBubbleToTheNearestHandler) {
    // A plain picture on a handling parent: the parent gets the press.
    auto* card = Rect(canvas, "Card", {}, {400, 400});
    Rect(card->GetObjectPtr(), "Art", {}, {200, 200});
    Listen(card->GetObjectPtr(), true, false);
    Tap({0, 0}, {10, 10});
    EXPECT_EQ(log, (std::vector<std::string>{"Card:Down", "Card:Up", "Card:Click"}));
}

TEST_F(EventSystemTest, DragsReachTheNearestDragHandlerOnlyPastTheThreshold) {
    // Board (drags) > Row (pointer only) > Cell (picture only).
    auto* board = Rect(canvas, "Board", {}, {800, 800});
    auto* row = Rect(board->GetObjectPtr(), "Row", {}, {600, 200});
    Rect(row->GetObjectPtr(), "Cell", {}, {100, 100});
    auto* boardProbe = Listen(board->GetObjectPtr(), false, true);
    Listen(row->GetObjectPtr(), true, false);
    events->dragThreshold = 10;  // pixels

    events->PointerDown(Screen(0, 0));
    events->PointerMove(Screen(0, 0) + Vector2{6, 8});  // exactly 10 px: not yet a drag
    Frames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"Row:Down"}));

    events->PointerMove(Screen(0, 0) + Vector2{9, 8});  // past 10 px
    events->PointerMove(Screen(0, 0) + Vector2{20, 8});
    events->PointerUp(Screen(0, 0) + Vector2{20, 8});
    Frames(1);
    // The drag cancels the row's click; the row still hears its release.
    EXPECT_EQ(log, (std::vector<std::string>{"Row:Down", "Board:BeginDrag", "Board:Drag", "Board:Drag",
                                             "Row:Up", "Board:EndDrag"}));
    ASSERT_EQ(boardProbe->drags.size(), 4u);
    const PointerEvent& second = boardProbe->drags[2];
    EXPECT_EQ(second.pressPosition, Screen(0, 0));
    EXPECT_EQ(second.delta, (Vector2{11, 0}));
    EXPECT_EQ(second.pointerPress, row->GetObjectPtr());
    EXPECT_TRUE(second.dragging);

    // The hit object itself is the first candidate for drags.
    log.clear();
    Object* cell = row->GetObject().Find("Cell");
    Listen(cell, false, true);
    events->PointerDown(Screen(0, 0));
    events->PointerMove(Screen(50, 0));
    events->PointerUp(Screen(50, 0));
    Frames(1);
    EXPECT_EQ(
        log, (std::vector<std::string>{"Row:Down", "Cell:BeginDrag", "Cell:Drag", "Row:Up", "Cell:EndDrag"}));
}

TEST_F(EventSystemTest, InputStateAndKeys) {
    Physics2D::SetDebugDraw(false);
    int backs = 0, toggles = 0;
    std::vector<int> keys;
    events->onBack = [&] { ++backs; };
    events->onToggleDebug = [&] { ++toggles; };
    events->onKey = [&](int k) { keys.push_back(k); };
    EXPECT_EQ(Input::TouchCount(), 0);
    events->PointerDown({100, 200});
    Frames(1);
    EXPECT_EQ(Input::TouchCount(), 1);
    EXPECT_TRUE(Input::GetMouseButton());
    EXPECT_EQ(Input::MousePosition(), (Vector2{100, 200}));
    events->PointerMove({120, 210});
    events->PointerUp({130, 220});
    events->Queue({InputEvent::Kind::KeyDown, {}, kKeyEscape});
    events->Queue({InputEvent::Kind::KeyDown, {}, kKeyF3});
    Frames(1);
    EXPECT_EQ(Input::TouchCount(), 0);
    EXPECT_EQ(Input::MousePosition(), (Vector2{130, 220}));
    EXPECT_TRUE(Input::GetKeyDown(kKeyEscape));
    EXPECT_TRUE(Input::GetKeyDown(kKeyF3));
    EXPECT_EQ(backs, 1);
    EXPECT_EQ(toggles, 1);
    EXPECT_TRUE(Physics2D::DebugDraw());  // F3 switched the overlay on
    Physics2D::SetDebugDraw(false);
    EXPECT_EQ(keys, (std::vector<int>{kKeyEscape, kKeyF3}));
    Frames(1);
    EXPECT_FALSE(Input::GetKeyDown(kKeyEscape));  // only in the frame it came
}

TEST_F(EventSystemTest, DestroyingThePressedObjectMidPressIsSafe) {
    auto* b = Rect(canvas, "B", {}, {200, 200});
    Listen(b->GetObjectPtr(), true, true);
    events->PointerDown(Screen(0, 0));
    Frames(1);
    b->GetObject().Destroy();
    Frames(1);
    events->PointerMove(Screen(100, 0));
    events->PointerUp(Screen(100, 0));
    Frames(1);
    EXPECT_EQ(log, std::vector<std::string>{"B:Down"});
}
