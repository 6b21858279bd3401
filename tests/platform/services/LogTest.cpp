// Level names and where the log goes when its file cannot be made.
#include "platform/services/Log.h"
#include "platform/services/ServicesTestUtil.h"

namespace {

// InitLogging replaces the process logger; each test puts the old one back.
class LogTest : public ::testing::Test {
protected:
    // Set when the fixture is constructed, before the test body runs, so it holds the logger from
    // before InitLogging. The shared pointer keeps that logger alive while another is the default.
    std::shared_ptr<spdlog::logger> previous = spdlog::default_logger();
    void TearDown() override { spdlog::set_default_logger(previous); }
};

}  // namespace

TEST_F(LogTest, LevelNamesInAnyCaseAndUnknownGivesInfo) {
    struct Case {
        const char* text;
        spdlog::level::level_enum level;
        bool known;
    };
    // Case is ignored but the rest must match exactly: the short form "err" and "warn " with a
    // trailing space both count as unknown and fall back to info.
    const Case cases[] = {
        {"trace", spdlog::level::trace, true},   {"DEBUG", spdlog::level::debug, true},
        {"Info", spdlog::level::info, true},     {"warn", spdlog::level::warn, true},
        {"error", spdlog::level::err, true},     {"off", spdlog::level::off, true},
        {"verbose", spdlog::level::info, false}, {"", spdlog::level::info, false},
        {"err", spdlog::level::info, false},     {"warn ", spdlog::level::info, false},
    };
    for (const Case& c : cases) {
        // Starts as the opposite of the expected answer, so a parser that never writes the flag
        // fails in every row.
        bool known = !c.known;
        EXPECT_EQ(engine::ParseLogLevel(c.text, &known), c.level) << c.text;
        EXPECT_EQ(known, c.known) << c.text;
    }
}

TEST_F(LogTest, TheFileGetsWarningsAndAnUnknownLevelIsReported) {
    testutil::TempDir dir;
    // A bad level name is not a failure: the call still succeeds, falls back to info, and puts its
    // complaint in the new file, where it is looked for below.
    ASSERT_TRUE(engine::InitLoggingTo("loudest", dir / "carrom.log"));
    EXPECT_EQ(spdlog::default_logger()->level(), spdlog::level::info);
    spdlog::debug("below the level");
    spdlog::warn("the striker left the board");
    std::string text = testutil::ReadText(dir / "carrom.log");  // warnings are flushed at once
    EXPECT_NE(text.find("unknown log level \"loudest\""), std::string::npos) << text;
    EXPECT_NE(text.find("the striker left the board"), std::string::npos) << text;
    EXPECT_EQ(text.find("below the level"), std::string::npos);
}

TEST_F(LogTest, AFileThatCannotBeOpenedLeavesTheConsole) {
    testutil::TempDir dir;
    // A plain file stands where a folder is needed, so the log's path cannot be created whatever
    // permissions the test runs with.
    testutil::WriteText(dir / "blocker", "x");
    EXPECT_FALSE(engine::InitLoggingTo("debug", dir / "blocker/logs/carrom.log"));
    ASSERT_TRUE(spdlog::default_logger());
    // The one sink left is the console, and the requested level still applies to it.
    EXPECT_EQ(spdlog::default_logger()->sinks().size(), 1u);
    EXPECT_EQ(spdlog::default_logger()->level(), spdlog::level::debug);
    spdlog::info("still logging");  // to stderr, and no crash
    EXPECT_EQ(testutil::ReadText(dir / "blocker"), "x");
}

TEST_F(LogTest, TheDefaultFileIsInTheStateFolder) {
    testutil::TempDir dir;
    // The variable must be set before InitLogging, which takes the log's folder from it. The
    // application's own folder does not exist yet and has to be made on the way.
    testutil::ScopedEnv state("XDG_STATE_HOME", dir.Path());
    ASSERT_TRUE(engine::InitLogging("info"));
    spdlog::warn("written where the state lives");
    std::string text = testutil::ReadText(dir / "com.woodlines.carrom/carrom.log");
    EXPECT_NE(text.find("written where the state lives"), std::string::npos);
}
