// Level names, where the log goes, its rotation, and outside text made safe.
#include "backends/os/Log.h"
#include "backends/os/LogFileSink.h"
#include "backends/os/LogFormatter.h"
#include "backends/os/ServicesTestUtil.h"

namespace {

// InitLogging replaces the process logger; each test puts the old one back.
class LogTest : public ::testing::Test {
protected:
    // Taken when the fixture is built, before the test body runs. Holding the shared_ptr keeps the
    // old logger alive while another is the default.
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
    // "err" is unknown although spdlog's own enumerator is called that, and "warn " shows that the
    // text is matched whole, without trimming.
    const Case cases[] = {
        {"trace", spdlog::level::trace, true},   {"DEBUG", spdlog::level::debug, true},
        {"Info", spdlog::level::info, true},     {"warn", spdlog::level::warn, true},
        {"error", spdlog::level::err, true},     {"off", spdlog::level::off, true},
        {"verbose", spdlog::level::info, false}, {"", spdlog::level::info, false},
        {"err", spdlog::level::info, false},     {"warn ", spdlog::level::info, false},
    };
    for (const Case& c : cases) {
        // Starts as the opposite of the expected answer, so a flag that is never written fails the
        // case.
        bool known = !c.known;
        EXPECT_EQ(engine::ParseLogLevel(c.text, &known), c.level) << c.text;
        EXPECT_EQ(known, c.known) << c.text;
    }
}

TEST_F(LogTest, TheFileGetsWarningsAndAnUnknownLevelIsReported) {
    testutil::TempDir dir;
    // An unknown name is no failure: the level becomes info, and the complaint must be logged
    // after the file is attached, or it would not be found there.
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
    testutil::WriteText(dir / "blocker", "x");
    // "blocker" is a regular file, so no folder can be made beneath it, even by root. The call
    // returns false but must still install a logger at the level asked for.
    EXPECT_FALSE(engine::InitLoggingTo("debug", dir / "blocker/logs/carrom.log"));
    ASSERT_TRUE(spdlog::default_logger());
    EXPECT_EQ(spdlog::default_logger()->sinks().size(), 1u);
    EXPECT_EQ(spdlog::default_logger()->level(), spdlog::level::debug);
    spdlog::info("still logging");  // to stderr, and no crash
    EXPECT_EQ(testutil::ReadText(dir / "blocker"), "x");
}

TEST_F(LogTest, TheDefaultFileIsInTheStateFolder) {
    testutil::TempDir dir;
    testutil::ScopedEnv state("XDG_STATE_HOME", dir.Path());
    ASSERT_TRUE(engine::InitLogging("info"));
    spdlog::warn("written where the state lives");
    std::string text = testutil::ReadText(dir / "com.woodlines.carrom/carrom.log");
    EXPECT_NE(text.find("written where the state lives"), std::string::npos);
}

TEST_F(LogTest, OutsideTextIsEscapedAndCutOnItsWayIntoTheLog) {
    struct Case {
        std::string text, logged;
    };
    // The \x9b literal is split before "2J" because a hex escape swallows every hex digit that
    // follows. The NUL case passes its length, since a plain C string would end there. Invalid
    // bytes are escaped one by one, so after a stray \xc3 the bracket stays.
    const Case cases[] = {
        {"plain words, é and ✓", "plain words, é and ✓"},
        {"1.0\necho owned >> ~/.bashrc", "1.0\\necho owned >> ~/.bashrc"},
        {"tab\there\r", "tab\\there\\r"},
        {"\x1b[2J\x07", "\\x1b[2J\\x07"},
        {std::string("nul\0byte", 8), "nul\\x00byte"},
        {"broken \xc3( and \xff", "broken \\xc3( and \\xff"},
        {"overlong \xc0\xaf", "overlong \\xc0\\xaf"},
        {"no lead byte past f4: \xff\x95\x95", "no lead byte past f4: \\xff\\x95\\x95"},
        {"C1 \xc2\x9b"
         "2J and \xc2\x85 next",
         "C1 \\u009b2J and \\u0085 next"},
        {"just past C1: \xc2\xa0", "just past C1: \xc2\xa0"},
    };
    for (const Case& c : cases) EXPECT_EQ(engine::EscapeForLog(c.text), c.logged);
    // The input has 5001 bytes and 100 are kept, so 4901 are reported. Input bytes are counted:
    // once escaped, the newline would be two.
    std::string cut = engine::EscapeForLog(std::string(5000, 'a') + "\n", 100);
    EXPECT_EQ(cut, std::string(100, 'a') + " [4901 more bytes cut]");

    testutil::TempDir dir;
    ASSERT_TRUE(engine::InitLoggingTo("info", dir / "carrom.log"));
    spdlog::warn("stored version '{}'", "1.0\nrm -rf ~");
    spdlog::warn("huge '{}'", std::string(10 * 1024 * 1024, 'v'));
    std::string text = testutil::ReadText(dir / "carrom.log");
    // Each message ends in one newline; the one inside the stored version, if let through, would
    // make three.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2) << "one line per message";
    EXPECT_NE(text.find("'1.0\\nrm -rf ~'"), std::string::npos);
    EXPECT_LT(text.size(), 2 * engine::kMaxLogMessageBytes + 200);
}

TEST_F(LogTest, ALinkPlantedAtTheLogsNameIsNeverWrittenThrough) {
    testutil::TempDir dir;
    testutil::WriteText(dir / "private.txt", "mine");
    symlink((dir / "private.txt").c_str(), (dir / "carrom.log").c_str());
    // An open that followed the link would append the warning below to private.txt, so the name
    // itself has to be refused.
    EXPECT_FALSE(engine::InitLoggingTo("info", dir / "carrom.log"));
    spdlog::warn("a line that must not land in the private file");
    EXPECT_EQ(testutil::ReadText(dir / "private.txt"), "mine");
}

TEST_F(LogTest, TheFileRotatesBySizeKeepingTheOldFilesItIsToldTo) {
    testutil::TempDir dir;
    {
        // At most 200 bytes a file and two old files. The 40 messages hold 1110 bytes even without
        // line ends, more than three files can take, so the oldest must go. The block destroys the
        // sink before the files are read.
        auto sink = std::make_shared<engine::LogFileSink>(dir / "carrom.log", 200, 2);
        spdlog::logger logger("rotation", sink);
        for (int i = 0; i < 40; ++i) logger.warn("line {} of the rotation test", i);
    }
    EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"carrom.1.log", "carrom.2.log", "carrom.log"}));
    for (const char* name : {"carrom.log", "carrom.1.log", "carrom.2.log"}) {
        std::string text = testutil::ReadText(dir / name);
        EXPECT_FALSE(text.empty()) << name;
        EXPECT_LE(text.size(), 200u) << name;
    }
    EXPECT_NE(testutil::ReadText(dir / "carrom.log").find("line 39 "), std::string::npos);
}
