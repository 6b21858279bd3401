#pragma once
// Where the window was left: its size when it was last not fullscreen, and
// whether it was fullscreen. Kept in the preferences from one run to the next.
// Stored values are outside input: a size that is not positive or is larger
// than any screen gives way to a default that fits, so a bad file never opens
// an unusable window.
#include <string>

namespace engine {

class Preferences;

struct WindowState {
    // The portrait window a first run opens, in window points.
    static constexpr int kDefaultWidth = 540;
    static constexpr int kDefaultHeight = 960;
    // Any side outside this range is not a window anyone asked for.
    static constexpr int kMinSide = 64;
    static constexpr int kMaxSide = 8192;
    // The share of a small screen's usable area the default may take.
    static constexpr double kScreenShare = 0.9;
    static const std::string kWidthKey, kHeightKey, kFullscreenKey;

    int width = kDefaultWidth;
    int height = kDefaultHeight;
    bool fullscreen = false;

    // The stored state; whatever is missing or unusable comes from `fallback`.
    // A width and a height are only taken together.
    static WindowState Load(const Preferences& prefs, const WindowState& fallback);
    void Save(Preferences& prefs) const;
    // This state, its size replaced by the largest default portrait size that
    // fits when it is larger than the screen (its usable area, in points). A
    // screen of unknown size (zero) changes nothing.
    WindowState FitTo(int screenWidth, int screenHeight) const;

    bool operator==(const WindowState&) const = default;
};

}  // namespace engine
