// The game itself, run as a player runs it, against a server whose every
// more-games icon is a picture that sends a PNG reader round one chunk for
// ever: the dashboard keeps drawing, the tiles keep their built-in pictures,
// the run ends when asked and saves. A game stuck in the decoder would never
// end: the wait below is bounded only so that such a hang fails the test.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <regex>
#include <thread>

#include "backends/os/ServicesTestUtil.h"
#include "support/LoopbackServer.h"

namespace {

constexpr int kHangSeconds = 120;  // far past the 3 s the run takes

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(HostileIcon, TheDashboardDrawsOnAndQuitsAndSaves) {
    const std::string fixture = ReadAll(std::string(CARROM_TEST_DATA) + "/png-bkgd-length-loop.png");
    ASSERT_EQ(fixture.size(), 267u);
    testsupport::LoopbackServer server;
    server.Raw().Get(".*", [&fixture](const httplib::Request&, httplib::Response& res) {
        res.set_content(fixture, "image/png");
    });
    server.Start();

    testutil::TempDir home;
    const std::string log = home / "run.log", base = server.Url("/");
    const pid_t game = fork();
    if (game == 0) {
        setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
        setenv("XDG_CACHE_HOME", (home / "cache").c_str(), 1);
        setenv("XDG_STATE_HOME", (home / "state").c_str(), 1);
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        freopen(log.c_str(), "w", stdout);
        dup2(fileno(stdout), STDERR_FILENO);
        execl(CARROM_BINARY, CARROM_BINARY, "--scene", "Dashboard", "--seconds", "3", "--web-base",
              base.c_str(), "--log-level", "debug", static_cast<char*>(nullptr));
        _exit(127);
    }
    ASSERT_GT(game, 0);
    int status = 0;
    bool ended = false;
    for (int i = 0; i < kHangSeconds * 10 && !ended; ++i) {
        ended = waitpid(game, &status, WNOHANG) == game;
        if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    if (!ended) {
        kill(game, SIGKILL);
        waitpid(game, &status, 0);
    }
    const std::string out = ReadAll(log);
    ASSERT_TRUE(ended) << "the game hung:\n" << out.substr(out.size() > 2000 ? out.size() - 2000 : 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << out;

    // The icons were fetched and given to the decoder, which refused them (how
    // many of the three within the run depends on the machine's load).
    EXPECT_NE(out.find("could not be decoded"), std::string::npos) << out;
    // Frames went on through the run: an idle window still draws one every
    // idle tick (a quarter second), so half of those is the least for 3 s.
    std::smatch frames;
    ASSERT_TRUE(std::regex_search(out, frames, std::regex("window run: ([0-9]+) frames"))) << out;
    EXPECT_GE(std::stoi(frames[1]), 6);
    EXPECT_FALSE(ReadAll(home / "config/com.woodlines.carrom/prefs.json").empty()) << "saved at the end";
    EXPECT_EQ(out.find("libpng warning"), std::string::npos) << "the decoder's warnings are not printed";
}

}  // namespace
