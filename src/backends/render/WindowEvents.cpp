/*
 * Maps SDL events onto calls to the EventSystem and the AppLifecycle. PumpWindowEvents polls until
 * the queue is empty and passes each event to TranslateWindowEvent, which handles one event and
 * keeps no state of its own. The window height travels with every call because the vertical flip
 * of mouse positions depends on it.
 */
#include "backends/render/WindowEvents.h"

#include "engine/AppLifecycle.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Input.h"

namespace engine {

namespace {
bool IsArrow(SDL_Keycode k) {
    return k == SDLK_UP || k == SDLK_DOWN || k == SDLK_LEFT || k == SDLK_RIGHT;
}
// Arrow keys are queued with SDL's own key code, so the engine's constants have to match it; a
// mismatch stops the build.
static_assert(int{SDLK_UP} == int{kKeyUp} && int{SDLK_DOWN} == int{kKeyDown} &&
              int{SDLK_LEFT} == int{kKeyLeft} && int{SDLK_RIGHT} == int{kKeyRight});
}  // namespace

bool TranslateWindowEvent(const SDL_Event& e, EventSystem& events, int windowHeight) {
    // SDL counts y down from the top: in a window 600 high, y 100 becomes 500.
    auto flip = [windowHeight](int x, int y) {
        return Vector2{static_cast<float>(x), static_cast<float>(windowHeight - y)};
    };
    switch (e.type) {
        case SDL_QUIT:
            return false;
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.button == SDL_BUTTON_LEFT) events.PointerDown(flip(e.button.x, e.button.y));
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.button == SDL_BUTTON_LEFT) events.PointerUp(flip(e.button.x, e.button.y));
            break;
        case SDL_MOUSEMOTION:
            events.PointerMove(flip(e.motion.x, e.motion.y));
            break;
        case SDL_MOUSEWHEEL: {
            // SDL reverses the sign when the system flips scrolling, and this undoes it: a flipped
            // -1 becomes 1. A purely sideways scroll has y 0 and is dropped below.
            const int notches = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y;
            if (notches != 0) events.Scroll(notches);
            break;
        }
        case SDL_KEYDOWN:
            // A held arrow repeats (fine aim, the slider); other keys act once a press.
            if (e.key.repeat && !IsArrow(e.key.keysym.sym)) break;
            if (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_AC_BACK)
                events.Queue({InputEvent::Kind::KeyDown, {}, kKeyEscape});
            else if (e.key.keysym.sym == SDLK_KP_ENTER)
                events.Queue({InputEvent::Kind::KeyDown, {}, kKeyReturn});
            else if (e.key.keysym.sym == SDLK_v && (e.key.keysym.mod & KMOD_CTRL)) {
                // Paste arrives as typed text, for whichever field has the keyboard.
                if (char* clip = SDL_GetClipboardText()) {
                    // The paste replaces the key press: no KeyDown is queued for this V. SDL
                    // allocates the clipboard text, so it is freed even when empty.
                    if (*clip) events.TypeText(clip);
                    SDL_free(clip);
                }
            } else
                events.Queue({InputEvent::Kind::KeyDown, {}, static_cast<int>(e.key.keysym.sym)});
            break;
        // Typed characters arrive apart from SDL_KEYDOWN, so one press of a letter can give both a
        // KeyDown and text.
        case SDL_TEXTINPUT:
            events.TypeText(e.text.text);
            break;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                    events.SetScreenSize(e.window.data1, e.window.data2);
                    break;
                // Minimising can send more than one of these events, so Pause may be called
                // several times before a Resume.
                case SDL_WINDOWEVENT_FOCUS_LOST:
                case SDL_WINDOWEVENT_MINIMIZED:
                case SDL_WINDOWEVENT_HIDDEN:
                    AppLifecycle::Instance().Pause();
                    break;
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                case SDL_WINDOWEVENT_RESTORED:
                    AppLifecycle::Instance().Resume();
                    break;
                default:
                    break;
            }
            break;
        default:
            break;
    }
    return true;
}

bool PumpWindowEvents(EventSystem& events, int windowHeight) {
    SDL_Event e;
    bool open = true;
    while (SDL_PollEvent(&e)) {
        // A resize earlier in this batch changes the flip of later mouse events.
        if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
            windowHeight = e.window.data2;
        // The call stands before `&& open` so that events after a quit are still translated; once
        // false, `open` stays false.
        open = TranslateWindowEvent(e, events, windowHeight) && open;
    }
    return open;
}

}  // namespace engine
