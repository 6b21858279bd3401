// The windowed loop on SDL's off-screen video driver: the window's own keys,
// the remembered size, a minimised window that stops the game, and a frame
// shown only when it differs from the one on screen. Events are pushed into
// SDL's real queue and the loop's clock is the test's own.
#include <SDL.h>
#include <gtest/gtest.h>

#include <thread>

#include "backends/render/RenderDevice.h"
#include "backends/render/SdlRenderer.h"
#include "backends/render/WindowLoop.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiTestUtil.h"

using namespace engine;

namespace {

// Counts the engine's updates, so a test can tell whether the game ran at all during a pass of the
// loop.
class FrameCounter : public Component {
public:
    int updates = 0;
    void Update() override { ++updates; }
};

// Builds a real window, renderer and loop on top of the UI fixture. Tests push SDL events, move
// the clock by hand and call RunOnce for one pass at a time, then look at what the loop, the
// engine and the renderer report.
class WindowLoopTest : public UiTest {
protected:
    std::shared_ptr<RenderDevice> device;
    std::unique_ptr<WindowLoop> loop;
    std::vector<int> gameKeys;
    std::vector<WindowState> reported;
    // The loop reads time only through the clock callback set in SetUp, so no time passes between
    // two passes unless a test adds to this.
    double now = 100;  // the loop's clock, in seconds

    void SetUp() override {
        UiTest::SetUp();
        // SDL's off-screen driver with its software renderer: no display, and no
        // GL driver loaded just to hold a picture in memory.
        if (!SDL_WasInit(SDL_INIT_VIDEO)) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
        std::string error;
        WindowSettings settings;
        settings.vsync = false;
        device = RenderDevice::OpenWindow(settings, &error);
        // A fatal failure here makes gtest skip the test body but still run TearDown, which copes
        // with a loop and device that were never made.
        ASSERT_NE(device, nullptr) << error;
        eng.SetRenderer(std::make_unique<SdlRenderer>(device));
        loop = std::make_unique<WindowLoop>(eng, *device, *events, WindowState{});
        loop->clock = [this] { return now; };
        loop->onStateChanged = [this](const WindowState& s) { reported.push_back(s); };
        events->onKey = [this](int key) { gameKeys.push_back(key); };
        // Opening a window can queue events of its own. They are dropped so that a test sees only
        // what it pushes.
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
    void TearDown() override {
        // The order matters: the loop was built on the engine, the device and the event system, so
        // it goes first. Then the renderer that draws through the device, then the fixture's hold
        // on the device, and the base fixture last.
        loop.reset();
        eng.SetRenderer(nullptr);
        device.reset();
        UiTest::TearDown();
    }

    // SDL copies the event into its queue, so passing the address of a parameter is fine.
    static void Push(SDL_Event e) { SDL_PushEvent(&e); }
    static SDL_Event Key(SDL_Keycode key, Uint16 mod = KMOD_NONE, bool repeat = false) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = key;
        e.key.keysym.mod = mod;
        e.key.repeat = repeat ? 1 : 0;
        return e;
    }
    // Carries the id of the real window, which is why this helper, unlike Key, needs the fixture's
    // device.
    SDL_Event Window(Uint8 what, int a = 0, int b = 0) const {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.windowID = SDL_GetWindowID(device->Window());
        e.window.event = what;
        e.window.data1 = a;
        e.window.data2 = b;
        return e;
    }
};

}  // namespace

TEST_F(WindowLoopTest, F11AndAltEnterToggleFullscreenAndNeverReachTheGame) {
    struct Case {
        const char* name;
        SDL_Event key;
        bool toggles;
    };
    const Case cases[] = {
        {"F11", Key(SDLK_F11), true},
        {"Alt+Enter", Key(SDLK_RETURN, KMOD_LALT), true},
        {"right Alt+Enter", Key(SDLK_RETURN, KMOD_RALT), true},
        {"Alt+keypad Enter", Key(SDLK_KP_ENTER, KMOD_LALT), true},
        {"F11 held down (repeat)", Key(SDLK_F11, KMOD_NONE, true), false},
        {"Enter alone", Key(SDLK_RETURN), false},
        {"Ctrl+Enter", Key(SDLK_RETURN, KMOD_LCTRL), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The state carries over from case to case, so each one is compared with the state just
        // before it. The four toggling rows flip it four times and end where they began.
        bool before = loop->State().fullscreen;
        gameKeys.clear();
        Push(c.key);
        ASSERT_TRUE(loop->RunOnce());
        EXPECT_EQ(loop->State().fullscreen, c.toggles ? !before : before);
        // Being the window's key is not the same as toggling: a held F11 changes nothing, yet the
        // game must not see it either. KMOD_ALT covers both Alt keys, while Enter alone and
        // Ctrl+Enter do go to the game.
        bool isWindowKey = c.key.key.keysym.sym == SDLK_F11 || (c.key.key.keysym.mod & KMOD_ALT);
        EXPECT_EQ(gameKeys.empty(), isWindowKey) << "the window's keys are the window's alone";
        if (c.toggles) {
            ASSERT_FALSE(reported.empty());
            EXPECT_EQ(reported.back().fullscreen, loop->State().fullscreen);
            // Asks SDL itself, so a state that flips without the window following is caught.
            bool sdlFullscreen = (SDL_GetWindowFlags(device->Window()) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
            EXPECT_EQ(sdlFullscreen, loop->State().fullscreen);
        }
    }
}

TEST_F(WindowLoopTest, TheWindowedSizeIsRememberedButNotTheFullscreenOne) {
    Push(Window(SDL_WINDOWEVENT_SIZE_CHANGED, 600, 1000));
    ASSERT_TRUE(loop->RunOnce());
    EXPECT_EQ(loop->State().width, 600);
    EXPECT_EQ(loop->State().height, 1000);
    ASSERT_FALSE(reported.empty());
    EXPECT_EQ(reported.back().width, 600);
    EXPECT_EQ(events->ScreenSize().x, 600) << "the game draws into the new size";

    loop->SetFullscreen(true);
    // While fullscreen, a size change reports the screen's size, not one the user chose. 1920x1080
    // must therefore leave the remembered 600x1000 alone.
    Push(Window(SDL_WINDOWEVENT_SIZE_CHANGED, 1920, 1080));
    ASSERT_TRUE(loop->RunOnce());
    EXPECT_TRUE(loop->State().fullscreen);
    EXPECT_EQ(loop->State().width, 600) << "leaving fullscreen returns to the window's own size";
    EXPECT_EQ(loop->State().height, 1000);
}

TEST_F(WindowLoopTest, MinimisedTheGameStandsStillAndResumesWhereItWas) {
    auto* counter = eng.CreateObject("counter")->AddComponent<FrameCounter>();
    bool timedOut = false;
    counter->Invoke(
        "turnTimeOut", [&] { timedOut = true; }, 2.0f);
    // Two passes a sixtieth of a second apart get the game going before the baselines below are
    // taken.
    ASSERT_TRUE(loop->RunOnce());
    now += 1.0 / 60;
    ASSERT_TRUE(loop->RunOnce());
    const int updates = counter->updates;
    const double gameTime = eng.GetTime().time;
    const uint64_t frames = loop->FramesRun();

    Push(Window(SDL_WINDOWEVENT_MINIMIZED));
    for (int i = 0; i < 10; ++i) {
        // Ten passes add 600 seconds, far beyond the 2-second timer, so even a small part of it
        // leaking into game time would set the timer off.
        now += 60;  // a long time away
        ASSERT_TRUE(loop->RunOnce());
    }
    EXPECT_TRUE(loop->Minimised());
    EXPECT_EQ(counter->updates, updates) << "nothing runs while minimised";
    EXPECT_EQ(loop->FramesRun(), frames) << "and nothing is drawn";
    EXPECT_EQ(eng.GetTime().time, gameTime);
    EXPECT_FALSE(timedOut) << "no timer runs out while the player is away";

    Push(Window(SDL_WINDOWEVENT_RESTORED));
    // The clock has not moved since the last minimised pass, so this pass adds no game time. The
    // next one adds 1/60 s, which is the whole advance checked below.
    ASSERT_TRUE(loop->RunOnce());
    now += 1.0 / 60;
    ASSERT_TRUE(loop->RunOnce());
    EXPECT_FALSE(loop->Minimised());
    EXPECT_GT(counter->updates, updates);
    EXPECT_NEAR(eng.GetTime().time, gameTime + 1.0 / 60, 1e-6) << "the time away is not game time";
    EXPECT_FALSE(timedOut);
}

TEST_F(WindowLoopTest, WorkPostedFromAnotherThreadWakesASleepingLoop) {
    ASSERT_TRUE(loop->RunOnce());
    // With no buffer and SDL_PEEKEVENT, the call only counts the queued events and removes none.
    // The queue must be empty here, or the event found later would prove nothing.
    ASSERT_EQ(SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT), 0);
    bool ran = false;
    std::thread advertThread([this, &ran] { eng.MainQueue()->Post([&ran] { ran = true; }); });
    // Joining first means the post is complete before the queue is looked at. The posted work
    // itself waits for the loop's thread, in RunOnce.
    advertThread.join();
    EXPECT_GT(SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT), 0)
        << "an event is waiting: SDL_WaitEventTimeout returns at once";
    EXPECT_EQ(eng.SecondsUntilWork(), 0);
    ASSERT_TRUE(loop->RunOnce());
    EXPECT_TRUE(ran) << "the next frame runs it";

    // The main queue belongs to the engine and outlives the loop, so posting must still work
    // afterwards but no longer push SDL events.
    loop.reset();
    eng.MainQueue()->Post([] {});
    EXPECT_EQ(SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT), 0)
        << "a loop gone wakes nothing";
    // No loop is left to run the last post, so it is thrown away.
    eng.MainQueue()->Clear();
}

TEST_F(WindowLoopTest, ClosingTheWindowEndsTheLoop) {
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    Push(quit);
    // False from RunOnce tells the caller to stop calling it.
    EXPECT_FALSE(loop->RunOnce());
}

TEST_F(WindowLoopTest, AStillFrameIsShownOnceAndAgainOnlyWhenSomethingChanged) {
    // The cast holds because SetUp installed an SdlRenderer; the count of presented frames is read
    // from it.
    auto* renderer = static_cast<SdlRenderer*>(eng.Renderer());
    Image* panel = Rect(canvas, "panel", {0, 0}, {400, 300});
    auto* label = eng.CreateObject("label", canvas)->AddComponent<Text>();
    label->size = {400, 100};
    label->text = "3";
    // Frames at the display's rate; returns how many of them were shown.
    auto frames = [&](int n, double dt = 1.0 / 60) {
        // Works with the difference of a running count, so frames shown in earlier cases do not
        // matter.
        uint64_t before = renderer->FramesPresented();
        for (int i = 0; i < n; ++i) {
            now += dt;
            EXPECT_TRUE(loop->RunOnce());
        }
        return renderer->FramesPresented() - before;
    };
    auto idleTicks = [&](int n) { return frames(n, WindowLoop::kIdleTick); };

    ASSERT_TRUE(loop->RunOnce());
    EXPECT_EQ(renderer->FramesPresented(), 1u) << "the first frame is shown";
    EXPECT_EQ(idleTicks(8), 0u) << "the same frame again is not";
    // Nine is the first pass plus the eight idle ticks: running a frame and showing it are counted
    // apart.
    EXPECT_EQ(loop->FramesRun(), 9u) << "though the game still runs every tick";

    // The cases share one scene and run in order, so each starts from what the earlier ones left
    // behind. The bounds count only the three frames after change() returns.
    struct Case {
        const char* name;
        std::function<void()> change;
        uint64_t least, most;  // frames shown of the next three
    };
    const Case cases[] = {
        {"the window exposed", [&] { Push(Window(SDL_WINDOWEVENT_EXPOSED)); }, 1, 1},
        {"the window resized", [&] { Push(Window(SDL_WINDOWEVENT_SIZE_CHANGED, 600, 1000)); }, 1, 1},
        {"the window restored after being minimised",
         [&] {
             Push(Window(SDL_WINDOWEVENT_MINIMIZED));
             // This pass takes in the minimising by itself. Without it both events would be
             // handled in the same pass and the window would never have stood minimised for one.
             EXPECT_TRUE(loop->RunOnce());
             Push(Window(SDL_WINDOWEVENT_RESTORED));
         },
         1, 1},
        // The toggle itself, then the window's own events as the screen changes.
        {"fullscreen toggled", [&] { Push(Key(SDLK_F11)); }, 1, 3},
        {"the pointer moved over nothing that reacts",
         [&] {
             SDL_Event e{};
             e.type = SDL_MOUSEMOTION;
             e.motion.x = 20;
             e.motion.y = 30;
             Push(e);
         },
         0, 0},
        {"a key that recolours the panel",
         [&] {
             // Replaces the fixture's key handler for the rest of the test. Space is not one of
             // the window's keys, so it reaches the game.
             events->onKey = [&](int) { panel->color = Color::Hex(0xff8800); };
             Push(Key(SDLK_SPACE));
         },
         1, 1},
        {"a tween moving the panel",
         [&] {
             // Half a second is about 30 frames at 1/60 s, so the panel is still moving in all
             // three counted frames; the settling loop below runs the rest.
             Tweens().MoveLocal(&panel->GetObject(), {200, 0, 0}, 0.5f);
         },
         3, 3},
        {"the countdown's text ticking", [&] { label->text = "2"; }, 1, 1},
        {"a timer ring's fill going down",
         [&] {
             panel->fillMethod = FillMethod::Radial360;
             panel->fillAmount = 0.6f;
         },
         1, 1},
        {"a pop-up opening",
         [&] {
             Rect(canvas, "popup", {0, 200}, {300, 200})->color = Color::Hex(0x3366cc);
         },
         1, 1},
        {"a screenshot taken in between",
         [&] {
             std::vector<uint8_t> rgba;
             int w = 0, h = 0;
             // Reading the picture back must neither count as a shown frame nor make the next one
             // look changed.
             EXPECT_TRUE(renderer->ReadFrame(rgba, w, h));
         },
         0, 0},
        // The same draws as on screen, but the label's picture made afresh: the
        // new texture may have the freed one's address, so the lists alone
        // cannot tell.
        {"a picture dropped from the cache and made again",
         [&] {
             // The steps depend on each other: the label is hidden, a frame is drawn without it so
             // that its picture is out of use, and only then does a budget of 0 push the picture
             // out. The budget is restored before the label returns, and the new picture must
             // cause one showing.
             label->GetObject().SetActive(false);
             std::vector<uint8_t> rgba;
             int w = 0, h = 0;
             EXPECT_TRUE(renderer->ReadFrame(rgba, w, h));  // a frame without it...
             renderer->SetPictureCacheBudget(0);            // ...so its picture goes
             renderer->SetPictureCacheBudget(kDefaultPictureCacheBytes);
             label->GetObject().SetActive(true);
         },
         1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.change();
        const uint64_t shown = frames(3);
        EXPECT_GE(shown, c.least);
        EXPECT_LE(shown, c.most);
        // Lets whatever the change started run out, such as the tween: as long as the engine has
        // work due sooner than an idle tick, frames go on, up to 120 of them or two seconds.
        for (int i = 0; i < 120 && eng.SecondsUntilWork() < WindowLoop::kIdleTick; ++i) frames(1);
        EXPECT_EQ(idleTicks(4), 0u) << "still again, nothing more is shown";
    }
}

TEST_F(WindowLoopTest, AnOffScreenRendererDrawsEveryFrame) {
    // Screenshots and benchmarks draw off screen: each frame is rasterised,
    // changed or not.
    Rect(canvas, "panel", {0, 0}, {400, 300});
    SdlRenderer* offscreen = InstallOffscreenRenderer(eng, 540, 960);
    ASSERT_NE(offscreen, nullptr);
    // Nothing in the scene changes over these five frames, yet five are presented. The windowed
    // renderer above showed such a still scene once.
    eng.RunFrames(5);
    EXPECT_EQ(offscreen->FramesPresented(), 5u);
}
