/*
 * Sends Esc key presses through the event system and checks which one callback answers. Open
 * handlers form a stack: the newest gets the key, and one that is switched off or destroyed drops
 * out and uncovers the one below. The event system's own callback runs only when the stack is
 * empty. Handlers log their names in a list shared by the fixture.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/BackHandler.h"
#include "engine/ui/UiTestUtil.h"

namespace {

class BackHandlerTest : public UiTest {
protected:
    std::vector<std::string> calls;

    // The callback keeps the bare name pointer, so the text must outlive the handler, as string
    // literals do.
    engine::BackHandler* Screen(const char* name) {
        engine::Object* o = eng.CreateObject(name, canvas);
        auto* h = o->AddComponent<engine::BackHandler>();
        h->onBack = [this, name] { calls.push_back(name); };
        return h;
    }
    // Queuing alone does nothing yet; the frame delivers the key.
    void Esc() {
        events->Queue({engine::InputEvent::Kind::KeyDown, {}, engine::kKeyEscape});
        Frames(1);
    }
};

TEST_F(BackHandlerTest, EscRunsOnlyTheNewestOpenHandler) {
    bool quit = false;
    events->onBack = [&quit] { quit = true; };
    Screen("dashboard");
    Frames(1);
    engine::BackHandler* popup = Screen("popup");
    Frames(1);
    Esc();
    EXPECT_EQ(calls, std::vector<std::string>({"popup"}));

    // Closing the pop-up hands Esc back to the screen under it.
    popup->GetObject().SetActive(false);
    Esc();
    EXPECT_EQ(calls, std::vector<std::string>({"popup", "dashboard"}));

    // Reopened, it is on top again; destroyed, it is gone for good.
    popup->GetObject().SetActive(true);
    Esc();
    EXPECT_EQ(calls.back(), "popup");
    popup->GetObject().Destroy();
    Frames(1);
    Esc();
    EXPECT_EQ(calls.back(), "dashboard");
    EXPECT_FALSE(quit);
}

TEST_F(BackHandlerTest, WithNothingOpenEscFallsBackToTheApp) {
    bool quit = false;
    events->onBack = [&quit] { quit = true; };
    Esc();
    EXPECT_TRUE(quit);
    EXPECT_EQ(events->BackDepth(), 0u);
}

TEST_F(BackHandlerTest, AHandlerThatClosesItsOwnerDuringEscIsSafe) {
    engine::BackHandler* h = Screen("popup");
    // The handler leaves the stack while its own callback is still running. The second Esc must
    // then find the stack empty and log nothing more.
    h->onBack = [this, h] {
        calls.push_back("closed");
        h->GetObject().SetActive(false);
    };
    Frames(1);
    Esc();
    Esc();  // nothing left: the app's fallback, which is empty here
    EXPECT_EQ(calls, std::vector<std::string>({"closed"}));
    EXPECT_EQ(events->BackDepth(), 0u);
}

}  // namespace
