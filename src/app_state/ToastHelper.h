#pragma once
#include <string>

namespace ToastPlugin {

// A short message drawn over the screen for a while. Duration code 1 is the
// long toast (3.5 s); any other code is the short one (2 s).
class ToastHelper {
public:
    static void ShowToast(const std::string& toastMsg, int duration);
    static float DurationSeconds(int duration) { return duration == 1 ? 3.5f : 2.0f; }
    // The message on screen now, empty when none (tests, the renderer).
    static std::string CurrentMessage();
};

}  // namespace ToastPlugin
