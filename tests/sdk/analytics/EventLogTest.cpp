/*
 * Puts a log of JSON objects, one to a line, through what can go wrong on disk: a torn write, a
 * killed process, a full file, and a link, folder or pipe where a file should be. Each test works
 * in its own temporary directory, appends through a log object and reads back by path with the
 * static Read. Append reports whether the line was written and Read leaves out lines it cannot
 * parse, so the tests can hold what was accepted against what is found.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <spdlog/sinks/ringbuffer_sink.h>
#include <spdlog/spdlog.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "sdk/analytics/EventLog.h"

namespace {

namespace fs = std::filesystem;

class EventLogTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "eventlog-XXXXXX").string();
        // mkdtemp fills in the X characters in place, so it needs a writable buffer, and
        // afterwards pattern holds the real directory name.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        path = dir + "/events.jsonl";
    }
    void TearDown() override { fs::remove_all(dir); }
    std::string dir, path;
};

TEST_F(EventLogTest, ATornLastLineIsSkippedAndEndedBeforeTheNextAppend) {
    engine::EventLog log(path);
    ASSERT_TRUE(log.Append({{"n", 1}}));
    {
        std::ofstream torn(path, std::ios::app | std::ios::binary);
        torn << R"({"n": 2, "half wr)";  // what a kill in the middle of a write leaves
    }
    ASSERT_EQ(engine::EventLog::Read(path).size(), 1u);
    // The log was made before the tear, so the missing line end has to be noticed at this append,
    // not at construction.
    ASSERT_TRUE(log.Append({{"n", 3}}));
    auto lines = engine::EventLog::Read(path);
    ASSERT_EQ(lines.size(), 2u) << "the torn line must not swallow the next one";
    EXPECT_EQ(lines[0]["n"], 1);
    EXPECT_EQ(lines[1]["n"], 3);
}

TEST_F(EventLogTest, AProcessKilledWhileWritingLeavesAReadableFile) {
    for (int round = 0; round < 5; ++round) {
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // A rotation would move lines out of the file counted below, so the cap is set high,
            // at 64 MiB.
            engine::EventLog log(path, 64 << 20);
            std::string pad(3000, 'x');  // long lines make a torn write likely
            // The child never leaves this loop. Only the kill ends it, so it cannot run on into
            // the test's clean-up and remove the shared directory.
            for (int i = 0;; ++i) log.Append({{"i", i}, {"pad", pad}});
        }
        // From 20 ms in the first round to 48 ms in the last, so the kills land at different
        // points of the writing.
        usleep(20000 + round * 7000);
        kill(child, SIGKILL);
        // Waits until the child is really gone, so no two writers overlap.
        waitpid(child, nullptr, 0);
    }
    engine::EventLog log(path, 64 << 20);
    ASSERT_TRUE(log.Append({{"last", true}}));
    auto lines = engine::EventLog::Read(path);
    ASSERT_FALSE(lines.empty());
    EXPECT_TRUE(lines.back().contains("last"));
    // Every line in the file is either a whole object or a torn one that Read skipped.
    std::ifstream in(path);
    size_t total = 0;
    for (std::string line; std::getline(in, line);) ++total;
    EXPECT_LE(total - lines.size(), 5u) << "at most one torn line per kill, and no empty lines";
}

TEST_F(EventLogTest, TheFileIsCappedWithOneRotatedFile) {
    engine::EventLog log(path, 200);
    // With 40 bytes of padding and the keys on top, at most four lines fit in 200 bytes, so 20
    // lines turn the file several times.
    for (int i = 0; i < 20; ++i) ASSERT_TRUE(log.Append({{"i", i}, {"pad", std::string(40, 'p')}}));
    EXPECT_LE(fs::file_size(path), 200u);
    EXPECT_LE(fs::file_size(log.RotatedPath()), 200u);
    auto now = engine::EventLog::Read(path);
    auto before = engine::EventLog::Read(log.RotatedPath());
    ASSERT_FALSE(now.empty());
    ASSERT_FALSE(before.empty());
    EXPECT_EQ(now.back()["i"], 19);
    EXPECT_EQ(before.back()["i"].get<int>() + 1, now.front()["i"].get<int>()) << "no line lost at the turn";
    EXPECT_FALSE(fs::exists(log.RotatedPath() + ".1"));
}

TEST_F(EventLogTest, ALinkPlantedAtThePathIsNotFollowed) {
    const std::string victim = dir + "/victim";
    std::ofstream(victim) << "private\n";
    fs::create_symlink(victim, path);
    engine::EventLog log(path);
    EXPECT_FALSE(log.Append({{"n", 1}}));
    std::ifstream in(victim);
    std::string text((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(text, "private\n");
}

// The rotated name taken by a folder: the rename fails, so the log stops
// growing (one warning) rather than run past its cap.
TEST_F(EventLogTest, ARotationThatCannotHappenStopsTheLogAtItsCap) {
    engine::EventLog log(path, 200);
    fs::create_directory(log.RotatedPath());
    auto ring = std::make_shared<spdlog::sinks::ringbuffer_sink_mt>(16);
    ring->set_level(spdlog::level::warn);
    spdlog::default_logger()->sinks().push_back(ring);
    int written = 0;
    for (int i = 0; i < 20; ++i) written += log.Append({{"i", i}, {"pad", std::string(40, 'p')}});
    auto& sinks = spdlog::default_logger()->sinks();
    // The default logger outlives this test, so the sink is taken out again before the checks.
    sinks.erase(std::remove(sinks.begin(), sinks.end(), ring), sinks.end());
    EXPECT_GT(written, 0);
    EXPECT_LT(written, 20);
    EXPECT_LE(fs::file_size(path), 200u);
    EXPECT_EQ(ring->last_formatted().size(), 1u);
    EXPECT_EQ(engine::EventLog::Read(path).size(), static_cast<size_t>(written)) << "what was written stays";
}

// A pipe at the path: neither the reader nor an append waits on it.
TEST_F(EventLogTest, APipeAtThePathIsNeitherReadNorWrittenThrough) {
    // Opening a pipe normally blocks until the other end is opened, and nobody does that here: a
    // wait would hang the test.
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
    engine::EventLog log(path);
    EXPECT_FALSE(log.Append({{"n", 1}}));
    EXPECT_TRUE(engine::EventLog::Read(path).empty());
}

}  // namespace
