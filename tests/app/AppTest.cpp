// The command line through app::Run in this process: exit codes for bad
// input, and the headless and screenshot runs.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/App.h"

namespace {

// The pointers in argv point into the strings of args, which this function owns by value, so they
// stay good until Run returns. They are taken only after the insert, because inserting can move
// the strings and leave earlier pointers dangling. The inserted word fills slot 0, where a command
// line carries the program's name.
int RunWith(std::vector<std::string> args) {
    args.insert(args.begin(), "carrom");
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    return app::Run(static_cast<int>(argv.size()), argv.data());
}

// The process id in the name keeps two test processes running at the same time from writing to the
// same picture.
std::string TempPath(const char* tag) {
    return (std::filesystem::path(testing::TempDir()) /
            (std::string("app_") + tag + "_" + std::to_string(::getpid()) + ".png"))
        .string();
}

struct ExitCase {
    const char* name;
    std::vector<std::string> args;
    int code;
};

}  // namespace

TEST(App, BadCommandLinesExitWithTwo) {
    // "wide" fails as a size by its form and "10x10" by its range, since a side starts at 64. Help
    // is the contrast: it also ends without a run, but with 0.
    const ExitCase cases[] = {
        {"unknownScene", {"--headless", "--scene", "NoSuchScene"}, 2},
        {"unknownOption", {"--headless", "--fly"}, 2},
        {"badSize", {"--headless", "--size", "wide"}, 2},
        {"tinySize", {"--headless", "--size", "10x10"}, 2},
        {"badLogLevel", {"--headless", "--log-level", "loud"}, 2},
        {"afterWithoutScreenshot", {"--headless", "--after", "1"}, 2},
        {"negativeSeconds", {"--headless", "--seconds", "-1"}, 2},
        {"help", {"--help"}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(RunWith(c.args), c.code);
    }
}

TEST(App, HeadlessRunsForTheSecondsGivenWithASeed) {
    EXPECT_EQ(RunWith({"--headless", "--scene", "Sandbox", "--seconds", "0.5", "--seed", "42", "--log-level",
                       "warn"}),
              0);
}

TEST(App, ScreenshotWritesAPicture) {
    std::string path = TempPath("shot");
    ASSERT_EQ(RunWith({"--scene", "Sandbox", "--screenshot", path, "--after", "0.2", "--size", "270x480",
                       "--log-level", "warn"}),
              0);
    // A missing file makes file_size throw and an empty one gives 0, so both fail here.
    EXPECT_GT(std::filesystem::file_size(path), 1000u);
    std::remove(path.c_str());
}

TEST(App, RunModesComeBeforeTheBuiltInRuns) {
    // Being static, it can be written by a lambda that captures nothing, and it still exists if
    // the handler is called after this test returns.
    static int seenSeed = -1;
    app::AddRunMode([](app::AppOptions& o) -> std::optional<int> {
        // An empty result declines the run and leaves it to the built-in ones. The seed is
        // optional, so it is tested for presence before it is read.
        if (o.scene != "Sandbox" || !o.seed || *o.seed != 9) return std::nullopt;
        seenSeed = static_cast<int>(*o.seed);
        return 7;
    });
    // 7 is neither the 0 of a good run nor the 2 of a refused command line, so it can only have
    // come from the handler.
    EXPECT_EQ(RunWith({"--headless", "--scene", "Sandbox", "--seed", "9", "--seconds", "0"}), 7);
    EXPECT_EQ(seenSeed, 9);
    EXPECT_EQ(RunWith({"--headless", "--scene", "Sandbox", "--seed", "8", "--seconds", "0"}), 0);  // declined
}
