/*
 * Passes pause, resume and quit on to optional callbacks, with two flags that swallow repeats.
 */
#include "engine/AppLifecycle.h"

namespace engine {

AppLifecycle& AppLifecycle::Instance() {
    static AppLifecycle instance;
    return instance;
}

void AppLifecycle::Pause() {
    if (m_paused) return;
    // Set before the callback, so a Pause made from inside it returns at once.
    m_paused = true;
    if (onPause) onPause();
}

void AppLifecycle::Resume() {
    if (!m_paused) return;
    m_paused = false;
    if (onResume) onResume();
}

void AppLifecycle::Quit() {
    if (m_quit) return;
    m_quit = true;
    if (onQuit) onQuit();
}

void AppLifecycle::Reset() {
    onPause = onResume = onQuit = nullptr;
    m_paused = m_quit = false;
}

}  // namespace engine
