// The remembered window as the preferences file brings it: any bytes, read
// as the file is at start. The window opens at a usable size whatever the
// file says: the remembered one when both sides are usable, else the fallback.
#include <cstdint>
#include <string>
#include <variant>

#include "FuzzCheck.h"
#include "backends/os/Preferences.h"
#include "backends/render/WindowState.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    engine::PreferenceValues values;
    std::string why;
    if (!engine::ParsePreferences(text, values, why)) return 0;
    engine::Preferences prefs{std::string()};  // no file: the values alone
    for (const auto& [key, value] : values) {
        if (const int* n = std::get_if<int>(&value))
            prefs.SetInt(key, *n);
        else
            prefs.SetString(key, std::get<std::string>(value));
    }
    engine::WindowState fallback;
    const engine::WindowState s = engine::WindowState::Load(prefs, fallback);
    using W = engine::WindowState;
    FUZZ_CHECK(s.width >= W::kMinSide && s.width <= W::kMaxSide);
    FUZZ_CHECK(s.height >= W::kMinSide && s.height <= W::kMaxSide);
    const bool kept =
        s.width == prefs.GetInt(W::kWidthKey, -1) && s.height == prefs.GetInt(W::kHeightKey, -1);
    FUZZ_CHECK(kept || (s.width == fallback.width && s.height == fallback.height));
    const engine::WindowState fitted = s.FitTo(1024, 768);
    FUZZ_CHECK(fitted.width >= W::kMinSide && fitted.height >= W::kMinSide);
    return 0;
}
