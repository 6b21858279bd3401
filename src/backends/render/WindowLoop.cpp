#include "backends/render/WindowLoop.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <cmath>

#include "backends/render/RenderDevice.h"
#include "backends/render/WindowEvents.h"
#include "engine/Engine.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Input.h"

namespace engine {

namespace {

constexpr double kMillisecond = 0.001;

double PerformanceSeconds() {
    static const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
    return static_cast<double>(SDL_GetPerformanceCounter()) / frequency;
}

Uint32 Milliseconds(double seconds) {
    return static_cast<Uint32>(std::lround(std::max(0.0, seconds) / kMillisecond));
}

double FrameInterval(SDL_Window* window) {
    SDL_DisplayMode mode{};
    int display = window ? SDL_GetWindowDisplayIndex(window) : -1;
    double rate = display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0
                      ? mode.refresh_rate
                      : WindowLoop::kDefaultRefresh;
    return 1.0 / rate;
}

}  // namespace

WindowLoop::Wait WindowLoop::NextWait(double secondsUntilWork, double spent, double frameInterval) {
    // Something animates before the next frame would be due: keep the display's rate.
    if (secondsUntilWork < frameInterval) return {std::max(0.0, frameInterval - spent), false};
    // Idle: sleep until input, the next timer or the idle tick, whichever is first.
    return {std::max(0.0, std::min(secondsUntilWork, kIdleTick) - spent), true};
}

WindowLoop::WindowLoop(Engine& engine, RenderDevice& device, EventSystem& events, const WindowState& initial)
    : clock(PerformanceSeconds),
      m_engine(engine),
      m_device(device),
      m_events(events),
      m_state(initial),
      m_frameInterval(FrameInterval(device.Window())) {
    // An event of our own wakes a loop asleep in SDL_WaitEventTimeout when an
    // advert or analytics thread hands the game work; the event itself does nothing.
    static const Uint32 kWakeEvent = SDL_RegisterEvents(1);
    if (kWakeEvent != static_cast<Uint32>(-1))
        m_engine.MainQueue()->SetWaker([] {
            SDL_Event e{};
            e.type = kWakeEvent;
            SDL_PushEvent(&e);
        });
    SDL_Window* w = m_device.Window();
    if (w) {
        m_minimised = (SDL_GetWindowFlags(w) & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN)) != 0;
        if (!m_state.fullscreen) SDL_GetWindowSize(w, &m_state.width, &m_state.height);
        int width = 0, height = 0;
        SDL_GetWindowSize(w, &width, &height);
        m_events.SetScreenSize(width, height);
    }
}

WindowLoop::~WindowLoop() {
    m_engine.MainQueue()->SetWaker(nullptr);
}

void WindowLoop::Run(double seconds) {
    double ran = 0;
    double before = m_engine.GetTime().realTime;
    while (RunOnce()) {
        ran = m_engine.GetTime().realTime - before;
        if (seconds >= 0 && ran >= seconds) break;
        if (m_minimised) {
            SDL_WaitEvent(nullptr);  // nothing advances until the window is back
            continue;
        }
        SleepAfterFrame(m_last);
    }
}

bool WindowLoop::RunOnce() {
    SDL_Window* window = m_device.Window();
    int height = 0;
    if (window) SDL_GetWindowSize(window, nullptr, &height);
    SDL_Event e;
    bool open = true;
    while (SDL_PollEvent(&e)) {
        if (HandleWindowKey(e)) continue;
        if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
            height = e.window.data2;
        Track(e);
        open = TranslateWindowEvent(e, m_events, height) && open;
    }
    if (!open || m_engine.QuitRequested()) return false;
    if (m_minimised) return true;
    double now = clock();
    double dt = m_last < 0 ? 0 : now - m_last;  // the first frame has no time before it
    m_last = now;
    m_engine.Frame(dt);
    ++m_frames;
    return !m_engine.QuitRequested();
}

void WindowLoop::SleepAfterFrame(double frameStart) {
    Wait wait = NextWait(m_engine.SecondsUntilWork(), clock() - frameStart, m_frameInterval);
    if (wait.seconds < kMillisecond) return;
    if (wait.untilInput)
        SDL_WaitEventTimeout(nullptr, static_cast<int>(Milliseconds(wait.seconds)));
    else
        SDL_Delay(Milliseconds(wait.seconds));
}

bool WindowLoop::HandleWindowKey(const SDL_Event& e) {
    if (e.type != SDL_KEYDOWN) return false;
    SDL_Keycode key = e.key.keysym.sym;
    bool alt = (e.key.keysym.mod & KMOD_ALT) != 0;
    bool toggle = key == SDLK_F11 || (alt && (key == SDLK_RETURN || key == SDLK_KP_ENTER));
    if (!toggle) return false;
    if (!e.key.repeat) SetFullscreen(!m_state.fullscreen);
    return true;
}

void WindowLoop::SetFullscreen(bool on) {
    if (on == m_state.fullscreen) return;
    SDL_Window* w = m_device.Window();
    if (!w) return;
    if (SDL_SetWindowFullscreen(w, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        spdlog::warn("cannot {} fullscreen: {}", on ? "go" : "leave", SDL_GetError());
        return;
    }
    m_state.fullscreen = on;
    Invalidate();
    Changed();
}

void WindowLoop::Invalidate() {
    if (RenderBackend* r = m_engine.Renderer()) r->Invalidate();
}

void WindowLoop::Track(const SDL_Event& e) {
    // The renderer shows a frame only when it differs from the one on screen;
    // anything that happens to the window itself (exposed, resized, shown,
    // restored, moved to another display...) or to the renderer's textures
    // may have spoilt that one, so the next frame is shown whatever it holds.
    if (e.type == SDL_RENDER_TARGETS_RESET || e.type == SDL_RENDER_DEVICE_RESET) Invalidate();
    if (e.type != SDL_WINDOWEVENT) return;
    Invalidate();
    switch (e.window.event) {
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_HIDDEN:
            m_minimised = true;
            break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_MAXIMIZED:
            if (m_minimised) m_last = clock();  // the time away is not game time
            m_minimised = false;
            break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            // Only a window's own size is remembered, never the screen's while fullscreen.
            if (!m_state.fullscreen &&
                (e.window.data1 != m_state.width || e.window.data2 != m_state.height)) {
                m_state.width = e.window.data1;
                m_state.height = e.window.data2;
                Changed();
            }
            break;
        default:
            break;
    }
}

void WindowLoop::Changed() {
    if (onStateChanged) onStateChanged(m_state);
}

}  // namespace engine
