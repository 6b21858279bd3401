// The window's size and fullscreen state kept in the preferences: a round
// trip through the file, and stored values that must not be used as they are.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "backends/os/Preferences.h"
#include "backends/render/WindowState.h"

using namespace engine;

namespace {

// The name joins the running test's name and the process id, so two tests, or two runs at the same
// time, do not share a file. Within one test each call gives the same path, which the table test
// below has to allow for.
std::string PrefsFile() {
    const auto* info = testing::UnitTest::GetInstance()->current_test_info();
    return (std::filesystem::path(testing::TempDir()) /
            (std::string("window_") + info->name() + "_" + std::to_string(::getpid()) + ".json"))
        .string();
}

}  // namespace

TEST(WindowState, SizeAndFullscreenSurviveARestart) {
    const std::string path = PrefsFile();
    // Clears what an earlier run with the same process id may have left; a file that is not there
    // is no error for remove.
    std::filesystem::remove(path);
    {
        // The inner block ends this object's life before a second one opens the same path, as a
        // restart would.
        Preferences prefs(path);
        WindowState s;
        s.width = 720;
        s.height = 1280;
        s.fullscreen = true;
        s.Save(prefs);
        ASSERT_TRUE(prefs.Save());
    }
    Preferences again(path);
    // The saved 720x1280 fullscreen differs from the default in all three fields, so a Load that
    // just returned its fallback would fail each check.
    WindowState loaded = WindowState::Load(again, WindowState{});
    EXPECT_EQ(loaded.width, 720);
    EXPECT_EQ(loaded.height, 1280);
    EXPECT_TRUE(loaded.fullscreen);
    std::filesystem::remove(path);
}

TEST(WindowState, UnusableStoredValuesFallBackToTheDefault) {
    const WindowState fallback{};  // 540x960, windowed
    struct Case {
        const char* name;
        std::function<void(Preferences&)> store;
        WindowState expected;
    };
    // Captures w and h by value, because the returned lambda runs long after this call has ended.
    auto size = [](int w, int h) {
        return [w, h](Preferences& p) {
            p.SetInt(WindowState::kWidthKey, w);
            p.SetInt(WindowState::kHeightKey, h);
        };
    };
    // One bad dimension discards both: with only a width of 700 stored, the result is 540x960 and
    // not 700x960. The fullscreen flag is judged apart from the size, so a stored 1 takes effect
    // although no size is there.
    const Case cases[] = {
        {"nothing stored", [](Preferences&) {}, fallback},
        {"a usable size", size(600, 900), {600, 900, false}},
        {"zero", size(0, 0), fallback},
        {"a negative width", size(-540, 960), fallback},
        {"a negative height", size(540, -1), fallback},
        {"too small to use", size(10, 10), fallback},
        {"larger than any screen can be", size(100000, 960), fallback},
        {"only a width", [](Preferences& p) { p.SetInt(WindowState::kWidthKey, 700); }, fallback},
        {"a size stored as text",
         [](Preferences& p) {
             p.SetString(WindowState::kWidthKey, "700");
             p.SetString(WindowState::kHeightKey, "900");
         },
         fallback},
        {"fullscreen on", [](Preferences& p) { p.SetInt(WindowState::kFullscreenKey, 1); }, {540, 960, true}},
        {"fullscreen neither 0 nor 1", [](Preferences& p) { p.SetInt(WindowState::kFullscreenKey, 7); },
         fallback},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Preferences prefs(PrefsFile());
        // Rows share one path, so the store is emptied first; a width left by one row would spoil
        // the next.
        prefs.DeleteAll();
        c.store(prefs);
        WindowState s = WindowState::Load(prefs, fallback);
        EXPECT_EQ(s.width, c.expected.width);
        EXPECT_EQ(s.height, c.expected.height);
        EXPECT_EQ(s.fullscreen, c.expected.fullscreen);
    }
}

TEST(WindowState, ASizeLargerThanTheScreenGivesWayToADefaultThatFits) {
    struct Case {
        const char* name;
        int width, height, screenW, screenH;
        int expectedW, expectedH;
    };
    // In the laptop row only the height is too large. The expected 691 is nine tenths of 768
    // (691.2), and 389 keeps the 540:960 shape (691.2 * 540 / 960 = 388.8).
    const Case cases[] = {
        {"fits", 600, 900, 1920, 1080 * 2, 600, 900},
        {"exactly the screen", 1920, 1080, 1920, 1080, 1920, 1080},
        {"too tall for a laptop: the default, shrunk to fit", 540, 960, 1366, 768, 389, 691},
        {"wider than the screen: the full default", 4000, 900, 1920, 1200, 540, 960},
        {"a screen of unknown size changes nothing", 4000, 4000, 0, 0, 4000, 4000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WindowState s{c.width, c.height, false};
        WindowState fitted = s.FitTo(c.screenW, c.screenH);
        EXPECT_EQ(fitted.width, c.expectedW);
        EXPECT_EQ(fitted.height, c.expectedH);
        // With an unknown screen height of 0 the height is compared with itself, since 4000 <= 0
        // would fail a row that is meant to pass.
        EXPECT_LE(fitted.height, c.screenH > 0 ? c.screenH : fitted.height);
    }
}
