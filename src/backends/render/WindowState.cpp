/*
 * Carries the window's size and fullscreen flag between runs through the preferences. Load checks
 * each stored value before it replaces the fallback, and Save writes the same keys back. Load
 * knows nothing of the screen, so fitting a size to one is left to FitTo.
 */
#include "backends/render/WindowState.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <cmath>

#include "backends/os/Preferences.h"

namespace engine {

const std::string WindowState::kWidthKey = "windowWidth";
const std::string WindowState::kHeightKey = "windowHeight";
const std::string WindowState::kFullscreenKey = "windowFullscreen";

namespace {
bool UsableSide(int side) {
    return side >= WindowState::kMinSide && side <= WindowState::kMaxSide;
}
}  // namespace

WindowState WindowState::Load(const Preferences& prefs, const WindowState& fallback) {
    WindowState s = fallback;
    if (prefs.HasKey(kWidthKey) || prefs.HasKey(kHeightKey)) {
        // A missing side reads as 0, below kMinSide, so a lone width or height is refused along
        // with its partner.
        int w = prefs.GetInt(kWidthKey, 0), h = prefs.GetInt(kHeightKey, 0);
        if (UsableSide(w) && UsableSide(h)) {
            s.width = w;
            s.height = h;
        } else {
            spdlog::warn("the remembered window size {}x{} is unusable; opening at {}x{}", w, h, s.width,
                         s.height);
        }
    }
    if (prefs.HasKey(kFullscreenKey)) {
        int f = prefs.GetInt(kFullscreenKey, -1);
        if (f == 0 || f == 1)
            s.fullscreen = f == 1;
        else
            spdlog::warn("the remembered fullscreen state {} is neither 0 nor 1; ignored", f);
    }
    return s;
}

void WindowState::Save(Preferences& prefs) const {
    prefs.SetInt(kWidthKey, width);
    prefs.SetInt(kHeightKey, height);
    prefs.SetInt(kFullscreenKey, fullscreen ? 1 : 0);
}

WindowState WindowState::FitTo(int screenWidth, int screenHeight) const {
    if (screenWidth <= 0 || screenHeight <= 0) return *this;
    if (width <= screenWidth && height <= screenHeight) return *this;
    WindowState s = *this;
    // Scales the default size, not the current one; 1.0 stops it growing. On a 1280x800 screen the
    // height decides: 0.9 * 800 / 960 = 0.75, giving 405x720.
    double k = std::min(
        {1.0, kScreenShare * screenWidth / kDefaultWidth, kScreenShare * screenHeight / kDefaultHeight});
    // On a tiny screen the minimum wins over fitting, so Load would still accept the result.
    s.width = std::max(kMinSide, static_cast<int>(std::lround(kDefaultWidth * k)));
    s.height = std::max(kMinSide, static_cast<int>(std::lround(kDefaultHeight * k)));
    return s;
}

}  // namespace engine
