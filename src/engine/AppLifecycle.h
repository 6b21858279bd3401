#pragma once
// The life of the program as the window sees it. The game hooks in here to
// save its preferences when the player leaves (focus lost, minimised) and
// when the program quits. Pause and resume come in pairs: a second focus loss
// without a resume in between does not call onPause again.
#include <functional>

namespace engine {

class AppLifecycle {
public:
    static AppLifecycle& Instance();

    std::function<void()> onPause;
    std::function<void()> onResume;
    std::function<void()> onQuit;

    void Pause();
    void Resume();
    void Quit();  // calls onQuit once
    bool Paused() const { return m_paused; }
    // Back to the start state (tests).
    void Reset();

private:
    bool m_paused = false;
    bool m_quit = false;
};

}  // namespace engine
