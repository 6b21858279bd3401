#pragma once
// The frame loop of a windowed run, and the window's own behaviour:
//   - pacing: while anything moves or animates, a frame at the display's rate
//     (vsync, or a sleep where vsync does not hold the frame); when nothing
//     does, the loop sleeps until the next input or the engine's next timer,
//     waking at least every kIdleTick for anything that polls, and at once
//     when another thread posts work to the engine's main-thread queue;
//   - drawing: every frame runs, but the renderer shows only a frame that
//     differs from the one on screen, so an idle tick with nothing changed
//     draws nothing; any window event (exposed, resized, restored...) and a
//     fullscreen toggle make it show the next frame regardless;
//   - minimised (or hidden), the game does not advance and nothing is drawn,
//     as a phone app in the background; it resumes where it was, the time
//     away not counted;
//   - F11 and Alt+Enter toggle desktop fullscreen; the size the window had
//     when last not fullscreen, and the fullscreen state, are reported
//     through onStateChanged for the preferences.
// Headless and off-screen runs step the engine themselves and never get here.
#include <SDL.h>

#include <functional>

#include "backends/render/WindowState.h"

namespace engine {

class Engine;
class EventSystem;
class RenderDevice;

class WindowLoop {
public:
    // The longest sleep with nothing to do, in seconds: short enough that a
    // component polling in Update still sees its flag soon, and below the
    // engine's catch-up cap, so game time keeps pace with the clock.
    static constexpr double kIdleTick = 0.25;
    static constexpr double kDefaultRefresh = 60;  // frames a second when the display does not say

    // How long to wait after a frame that took `spent` seconds, and whether
    // input may cut the wait short (an idle wait) or not (keeping the rate).
    struct Wait {
        double seconds = 0;
        bool untilInput = false;
    };
    static Wait NextWait(double secondsUntilWork, double spent, double frameInterval);

    WindowLoop(Engine& engine, RenderDevice& device, EventSystem& events, const WindowState& initial);
    ~WindowLoop();
    WindowLoop(const WindowLoop&) = delete;
    WindowLoop& operator=(const WindowLoop&) = delete;

    // Runs until the window is closed, a quit is asked for, or `seconds` of
    // frames have run (below zero: no limit).
    void Run(double seconds);
    // One turn: drains the window's events, then runs a frame unless the
    // window is minimised. False once the window was closed or quit asked for.
    bool RunOnce();

    void SetFullscreen(bool on);
    const WindowState& State() const { return m_state; }
    bool Minimised() const { return m_minimised; }
    uint64_t FramesRun() const { return m_frames; }

    std::function<void(const WindowState&)> onStateChanged;
    // Seconds on a monotonic clock; a test may replace it.
    std::function<double()> clock;

private:
    // True for the window's own keys, which the game never sees.
    bool HandleWindowKey(const SDL_Event& e);
    void Track(const SDL_Event& e);
    // The picture on screen may be gone: the next frame is shown regardless.
    void Invalidate();
    void SleepAfterFrame(double frameStart);
    void Changed();

    Engine& m_engine;
    RenderDevice& m_device;
    EventSystem& m_events;
    WindowState m_state;
    double m_frameInterval;
    double m_last = -1;  // clock() at the last frame; below zero before the first
    uint64_t m_frames = 0;
    bool m_minimised = false;
};

}  // namespace engine
