// SDL window events become engine input (y flipped), screen sizes and
// pause/resume calls; built by hand, so no window is needed.
#include <SDL.h>

#include "backends/render/WindowEvents.h"
#include "engine/AppLifecycle.h"
#include "engine/ui/Button.h"
#include "engine/ui/UiTestUtil.h"

using namespace engine;

namespace {

// SDL_Event is a union in which motion and button events keep x and y in different members, so the
// type decides which pair is filled. The y is SDL's, counted down from the top.
SDL_Event Mouse(Uint32 type, int x, int y) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
        e.motion.x = x;
        e.motion.y = y;
    } else {
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = x;
        e.button.y = y;
    }
    return e;
}

// SDL puts the new width and height of a size change in data1 and data2; the other window events
// used here leave them at 0.
SDL_Event Window(Uint8 what, int a = 0, int b = 0) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    e.window.data1 = a;
    e.window.data2 = b;
    return e;
}

SDL_Event KeyPress(SDL_Keycode k, bool repeat = false) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = k;
    e.key.repeat = repeat ? 1 : 0;
    return e;
}

}  // namespace

TEST_F(UiTest, WindowEventsBecomeEngineInput) {
    auto* target = Rect(canvas, "Target", {0, 800}, {200, 200});  // near the top of the canvas
    int clicks = 0;
    Button::Bind(
        target->GetObjectPtr(), [&](int) { ++clicks; }, 0);
    // SDL counts y down from the top: canvas y 800 is 80 pixels from the top.
    ASSERT_TRUE(TranslateWindowEvent(Mouse(SDL_MOUSEBUTTONDOWN, 270, 80), *events, 960));
    // The pointer drifts two pixels each way between press and release, and this must still count
    // as one click.
    ASSERT_TRUE(TranslateWindowEvent(Mouse(SDL_MOUSEMOTION, 272, 82), *events, 960));
    ASSERT_TRUE(TranslateWindowEvent(Mouse(SDL_MOUSEBUTTONUP, 272, 82), *events, 960));
    Frames(1);
    EXPECT_EQ(clicks, 1);
    // The position is that of the last event, flipped by the height passed in: 960 - 82 = 878.
    EXPECT_EQ(Input::MousePosition(), (Vector2{272, 960 - 82}));

    std::vector<int> keys;
    events->onKey = [&](int k) { keys.push_back(k); };
    // Escape and the Android back key both arrive as kKeyEscape, hence two equal entries. The
    // repeated A adds no third.
    TranslateWindowEvent(KeyPress(SDLK_ESCAPE), *events, 960);
    TranslateWindowEvent(KeyPress(SDLK_AC_BACK), *events, 960);
    TranslateWindowEvent(KeyPress(SDLK_a, true), *events, 960);  // auto-repeat is not a new press
    Frames(1);
    EXPECT_EQ(keys, (std::vector<int>{kKeyEscape, kKeyEscape}));

    TranslateWindowEvent(Window(SDL_WINDOWEVENT_SIZE_CHANGED, 1080, 960), *events, 960);
    EXPECT_EQ(events->ScreenSize(), (Vector2{1080, 960}));

    SDL_Event quit{};
    quit.type = SDL_QUIT;
    // False is how the translation reports a quit; the mouse events above returned true.
    EXPECT_FALSE(TranslateWindowEvent(quit, *events, 960));
}

TEST(AppLifecycle, FocusLossPausesOnceAndFocusBackResumes) {
    // The lifecycle is one shared instance, so the test resets it before and after. Its callbacks
    // refer to the local log, which is gone once the test returns.
    AppLifecycle& life = AppLifecycle::Instance();
    life.Reset();
    std::vector<std::string> log;
    life.onPause = [&] { log.push_back("pause"); };
    life.onResume = [&] { log.push_back("resume"); };
    life.onQuit = [&] { log.push_back("quit"); };
    Engine eng;
    EventSystem events(eng);
    // Losing the focus and being minimised are both reasons to pause, and one user action can
    // bring both. The second finds the game paused and must not call onPause again; restored and
    // focus gained pair up the same way for onResume.
    TranslateWindowEvent(Window(SDL_WINDOWEVENT_FOCUS_LOST), events, 960);
    TranslateWindowEvent(Window(SDL_WINDOWEVENT_MINIMIZED), events, 960);  // already paused
    EXPECT_TRUE(life.Paused());
    TranslateWindowEvent(Window(SDL_WINDOWEVENT_RESTORED), events, 960);
    TranslateWindowEvent(Window(SDL_WINDOWEVENT_FOCUS_GAINED), events, 960);  // already running
    life.Quit();
    // A repeated Quit is swallowed too: the log ends with a single "quit".
    life.Quit();
    EXPECT_EQ(log, (std::vector<std::string>{"pause", "resume", "quit"}));
    life.Reset();
}
