#pragma once
// SDL's window events turned into the engine's: the mouse (or a finger, which
// SDL reports as the mouse) becomes pointer events with y flipped up, Esc and
// the Android back key become kKeyEscape, a resize sets the screen size, focus
// loss or minimising pauses through AppLifecycle.
#include <SDL.h>

namespace engine {

class EventSystem;

// Drains SDL's queue into the event system. False once the window was closed.
bool PumpWindowEvents(EventSystem& events, int windowHeight);

// One SDL event; false for a quit request.
bool TranslateWindowEvent(const SDL_Event& e, EventSystem& events, int windowHeight);

}  // namespace engine
