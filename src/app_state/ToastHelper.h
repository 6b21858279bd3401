#pragma once
#include <string>

namespace ToastPlugin {

// A short message drawn over the screen for a while. Duration code 1 is the
// long toast (3.5 s); any other code is the short one (2 s).
class ToastHelper {
public:
    // The code every toast of the game passes: the platform's short toast.
    static constexpr int kGameToast = 2;

    static void ShowToast(const std::string& toastMsg, int duration);
    static float DurationSeconds(int duration) { return duration == 1 ? 3.5f : 2.0f; }
    // The message on screen now, empty when none (tests, the renderer).
    static std::string CurrentMessage();
    // The duration code the last toast was shown with, -1 before the first.
    static int LastDuration();
};

}  // namespace ToastPlugin
