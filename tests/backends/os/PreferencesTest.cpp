// The preference store: values survive a save and a fresh load, unusable
// files are kept aside, and a write never leaves half a file.
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <ctime>
#include <functional>

#include "backends/os/AppServices.h"
#include "backends/os/Preferences.h"
#include "backends/os/ServicesTestUtil.h"

using engine::Preferences;
using testutil::LogCapture;
using testutil::ReadText;
using testutil::TempDir;
using testutil::WriteText;

namespace {

class PreferencesTest : public ::testing::Test {
protected:
    TempDir dir;
    std::string path = dir / "prefs.json";

    std::vector<std::string> CorruptCopies() const {
        std::vector<std::string> copies;
        for (const std::string& name : dir.Entries())
            if (name.rfind("prefs.json.corrupt-", 0) == 0) copies.push_back(name);
        return copies;
    }
};

}  // namespace

TEST_F(PreferencesTest, IntsAndTextsSurviveASaveAndAFreshLoad) {
    {
        Preferences p(path);
        p.SetInt("coins", 1250);
        p.SetInt("lowest", INT_MIN);
        p.SetInt("highest", INT_MAX);
        p.SetString("name", "Ravi \"the flick\" K\xc3\xa9");  // quotes and UTF-8
        p.SetString("empty", "");
        p.SetInt("doomed", 3);
        p.DeleteKey("doomed");
        ASSERT_TRUE(p.Save());
    }
    Preferences q(path);
    EXPECT_EQ(q.GetInt("coins"), 1250);
    EXPECT_EQ(q.GetInt("lowest"), INT_MIN);
    EXPECT_EQ(q.GetInt("highest"), INT_MAX);
    EXPECT_EQ(q.GetString("name"), "Ravi \"the flick\" K\xc3\xa9");
    EXPECT_TRUE(q.HasKey("empty"));
    EXPECT_EQ(q.GetString("empty", "x"), "");
    EXPECT_FALSE(q.HasKey("doomed"));
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"prefs.json"}) << "no temporary file is left behind";

    q.DeleteAll();
    ASSERT_TRUE(q.Save());
    EXPECT_FALSE(Preferences(path).HasKey("coins"));
}

TEST_F(PreferencesTest, ASaveWritesOnlyWhenTheFileWouldChange) {
    // Every save writes a new file and renames it over the old one, so the
    // file's inode tells whether a save wrote.
    auto inode = [this] {
        struct stat st {};
        return ::stat(path.c_str(), &st) == 0 ? st.st_ino : ino_t{0};
    };
    Preferences p(path);
    p.SetInt("coins", 1250);
    ASSERT_TRUE(p.Save());
    const std::string saved = ReadText(path);
    const ino_t first = inode();
    ASSERT_NE(first, ino_t{0});

    EXPECT_TRUE(p.Save());
    EXPECT_EQ(inode(), first) << "nothing changed: the file is left as it is";
    p.SetInt("coins", 1250);  // set again to the same value
    EXPECT_TRUE(p.Save());
    EXPECT_EQ(inode(), first);

    struct Case {
        const char* what;
        std::function<void()> change;
    };
    const Case cases[] = {
        {"a changed value", [&] { p.SetInt("coins", 1300); }},
        {"a new key", [&] { p.SetString("name", "Asha"); }},
        {"a deleted key", [&] { p.DeleteKey("name"); }},
        {"the file edited by hand", [&] { WriteText(path, "{\"coins\": 1}\n"); }},
        {"the file removed", [&] { std::remove(path.c_str()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.change();
        const ino_t before = inode();  // 0 once removed
        ASSERT_TRUE(p.Save());
        EXPECT_NE(inode(), before) << "the save wrote";
        EXPECT_NE(inode(), ino_t{0});
        Preferences fresh(path);
        EXPECT_EQ(fresh.GetInt("coins"), p.GetInt("coins"));
        EXPECT_EQ(fresh.GetString("name"), p.GetString("name"));
    }
    EXPECT_NE(ReadText(path), saved);
}

TEST_F(PreferencesTest, AbsentOrOtherTypedKeysGiveTheDefault) {
    LogCapture log;
    Preferences p(path);  // no file yet: a first run, not a problem
    EXPECT_FALSE(p.HasKey("coins"));
    EXPECT_EQ(p.GetInt("coins", 500), 500);
    EXPECT_EQ(p.GetString("name", "Player"), "Player");
    p.SetString("level", "hard");
    p.SetInt("sound", 1);
    EXPECT_TRUE(p.HasKey("level"));
    EXPECT_EQ(p.GetInt("level", 2), 2) << "text asked for as a number";
    EXPECT_EQ(p.GetString("sound", "on"), "on") << "a number asked for as text";
    p.SetInt("level", 3);  // a key changes type when set again
    EXPECT_EQ(p.GetInt("level"), 3);
    EXPECT_EQ(log.Warnings(), 0);
}

TEST_F(PreferencesTest, AnUnusableFileIsKeptAsideAndDefaultsApply) {
    const std::string cases[] = {
        "",                // a zero-length file
        "{\"coins\": 12",  // cut short
        "not json at all",
        "[1, 2, 3]",         // JSON, but not an object
        "{\"coins\": 1.5}",  // wrong types, each of them
        "{\"coins\": true}",
        "{\"coins\": null}",
        "{\"coins\": [1]}",
        "{\"coins\": {\"a\": 1}}",
        "{\"coins\": 4294967296}",  // does not fit an int
        "{\"coins\": -2147483649}",
        "{\"ok\": 1, \"coins\": \"x\", \"bad\": 2.5}",  // good values do not rescue a bad file
    };
    for (const std::string& text : cases) {
        TempDir fresh;
        std::string file = fresh / "prefs.json";
        WriteText(file, text);
        LogCapture log;
        Preferences p(file);
        EXPECT_FALSE(p.HasKey("coins")) << text;
        EXPECT_FALSE(p.HasKey("ok")) << text;
        EXPECT_EQ(p.GetInt("coins", 7), 7) << text;
        EXPECT_EQ(log.Warnings(), 1) << text;
        std::vector<std::string> entries = fresh.Entries();
        ASSERT_EQ(entries.size(), 1u) << text;
        EXPECT_EQ(entries[0].rfind("prefs.json.corrupt-", 0), 0u) << entries[0];
        EXPECT_EQ(ReadText(fresh / entries[0]), text) << "kept byte for byte";

        p.SetInt("coins", 9);
        ASSERT_TRUE(p.Save());
        EXPECT_EQ(Preferences(file).GetInt("coins"), 9) << text;
        EXPECT_EQ(ReadText(fresh / entries[0]), text) << "saving does not touch the copy";
    }
}

TEST_F(PreferencesTest, TwoBadFilesInOneSecondAreBothKept) {
    WriteText(path, "first {");
    Preferences first(path);
    WriteText(path, "second {");
    Preferences second(path);
    std::vector<std::string> copies = CorruptCopies();
    ASSERT_EQ(copies.size(), 2u);
    std::vector<std::string> texts{ReadText(dir / copies[0]), ReadText(dir / copies[1])};
    std::sort(texts.begin(), texts.end());
    EXPECT_EQ(texts, (std::vector<std::string>{"first {", "second {"}));
}

TEST_F(PreferencesTest, AnUnwritableFolderGivesAWarningAndTheGameRunsOn) {
    // Tests run as root, where permissions do not stop writes; a folder
    // whose parent is a regular file cannot be made by anyone.
    WriteText(dir / "blocker", "a file, not a folder");
    std::string unreachable = dir / "blocker/config/prefs.json";
    LogCapture log;
    Preferences p(unreachable);
    EXPECT_FALSE(p.HasKey("coins"));
    p.SetInt("coins", 40);
    EXPECT_FALSE(p.Save());
    EXPECT_GE(log.Warnings(), 1);
    EXPECT_EQ(p.GetInt("coins"), 40) << "the values stay in memory";
    EXPECT_EQ(ReadText(dir / "blocker"), "a file, not a folder");
}

TEST_F(PreferencesTest, AWriteThatDiesHalfWayLeavesTheOldFileWhole) {
    // The file-size limit makes every write past 200 bytes fail, like a full
    // disk: a writer that truncated prefs.json in place would leave 200 bytes
    // of a 5000-byte document behind.
    {
        Preferences p(path);
        p.SetInt("coins", 100);
        ASSERT_TRUE(p.Save());
    }
    const std::string before = ReadText(path);
    ASSERT_LT(before.size(), 200u);

    Preferences p(path);
    p.SetString("history", std::string(5000, 'x'));
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    rlimit small = old;
    small.rlim_cur = 200;
    auto oldHandler = signal(SIGXFSZ, SIG_IGN);  // a failed write instead of a killed process
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    bool saved;
    {
        LogCapture log;
        saved = p.Save();
        setrlimit(RLIMIT_FSIZE, &old);
        signal(SIGXFSZ, oldHandler);
        EXPECT_EQ(log.Warnings(), 1);
    }
    EXPECT_FALSE(saved);
    EXPECT_EQ(ReadText(path), before);
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"prefs.json"}) << "the temporary file is removed";
    EXPECT_EQ(Preferences(path).GetInt("coins"), 100);

    EXPECT_TRUE(p.Save()) << "with room again, the same store saves";
    EXPECT_EQ(Preferences(path).GetString("history").size(), 5000u);
}

TEST_F(PreferencesTest, AFolderWhereTheFileShouldBeIsLeftAlone) {
    // Not a file we wrote, so it is neither parsed, moved nor replaced.
    std::filesystem::create_directories(path);
    WriteText(path + "/keep", "precious");
    LogCapture log;
    Preferences p(path);
    EXPECT_EQ(log.Warnings(), 1);
    EXPECT_TRUE(CorruptCopies().empty());
    p.SetInt("coins", 1);
    EXPECT_FALSE(p.Save());
    EXPECT_EQ(ReadText(path + "/keep"), "precious");
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"prefs.json"});
}

TEST(PreferencesInstance, LivesInTheConfigFolder) {
    // In a fresh process: the store is made once per process, and another
    // test may have made it already with other variables.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    TempDir dir;
    testutil::ScopedEnv config("XDG_CONFIG_HOME", dir.Path());
    EXPECT_EXIT(
        {
            Preferences& p = Preferences::Instance();
            bool ok = &p == &Preferences::Instance() &&
                      p.Path() == dir.Path() + "/" + engine::AppServices::Identifier() + "/prefs.json";
            p.SetInt("runs", 1);
            ok = ok && p.Save() && Preferences(p.Path()).GetInt("runs") == 1;
            std::exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(PreferencesTest, TemporariesOfAKilledSaveAreRemovedAtTheNextStart) {
    pid_t dead = fork();
    if (dead == 0) _exit(0);
    ASSERT_GT(dead, 0);
    waitpid(dead, nullptr, 0);
    const std::string live = std::to_string(getppid());  // a process that is still there
    const std::vector<std::pair<std::string, bool>> entries = {
        {"prefs.json.tmp-" + std::to_string(dead) + "-0", false},
        {"prefs.json.tmp-" + std::to_string(dead) + "-17", false},
        {"prefs.json.tmp-" + live + "-3", true},  // a save of that process may be running
        {"prefs.json.tmp-x-1", true},             // not a name we make
        {"prefs.json.tmp-" + std::to_string(dead), true},
        {"other.json.tmp-" + std::to_string(dead) + "-0", true},
    };
    for (auto& [name, kept] : entries) WriteText(dir / name, std::string(1000, 'x'));
    WriteText(path, R"({"coins": 7})");
    Preferences p(path);
    EXPECT_EQ(p.GetInt("coins"), 7);
    for (auto& [name, kept] : entries) EXPECT_EQ(std::filesystem::exists(dir / name), kept) << name;
}

TEST_F(PreferencesTest, ASetAsideNeverTakesTheNameOfAnEarlierCopy) {
    // Every name this second and the next could take is already there: the
    // new copy still gets a name of its own.
    std::vector<std::string> planted;
    for (int s = 0; s < 2; ++s) {
        char stamp[32];
        std::time_t when = std::time(nullptr) + s;
        std::tm local{};
        localtime_r(&when, &local);
        std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
        std::string base = path + ".corrupt-" + stamp;
        planted.push_back(base);
        for (int n = 1; n <= 1001; ++n) planted.push_back(base + "-" + std::to_string(n));
    }
    for (const std::string& name : planted) WriteText(name, "earlier");
    WriteText(path, "latest {");
    Preferences p(path);
    for (const std::string& name : planted) ASSERT_EQ(ReadText(name), "earlier") << name;
    std::vector<std::string> copies = CorruptCopies();
    ASSERT_EQ(copies.size(), planted.size() + 1);
    int latest = 0;
    for (const std::string& name : copies) latest += ReadText(dir / name) == "latest {";
    EXPECT_EQ(latest, 1);
}

// A file far past what preferences take is kept aside unread: the start
// neither waits for it nor holds it in memory.
TEST_F(PreferencesTest, AHugeFileIsKeptAsideUnread) {
    WriteText(path, "");
    ASSERT_EQ(truncate(path.c_str(), 3LL << 30), 0);  // sparse: no disk is used
    LogCapture log;
    Preferences p(path);
    EXPECT_EQ(log.Warnings(), 1);
    EXPECT_FALSE(p.HasKey("coins"));
    ASSERT_EQ(CorruptCopies().size(), 1u);
    EXPECT_EQ(std::filesystem::file_size(dir / CorruptCopies()[0]), 3ULL << 30);
    p.SetInt("coins", 3);
    EXPECT_TRUE(p.Save());
    EXPECT_EQ(Preferences(path).GetInt("coins"), 3);
}

// A file of many keys this game never uses: a save keeps every key the game
// used and a bounded number of the rest, so the file does not carry them on for ever.
TEST_F(PreferencesTest, ASaveKeepsTheKeysInUseAndABoundedNumberOfOthers) {
    std::string text = "{\"coins\": 5, \"name\": \"ann\"";
    for (int i = 0; i < 5000; ++i) text += ", \"junk" + std::to_string(i) + "\": " + std::to_string(i);
    text += "}";
    WriteText(path, text);
    {
        Preferences p(path);
        EXPECT_EQ(p.GetInt("coins"), 5);
        EXPECT_TRUE(p.HasKey("name"));
        p.SetInt("level", 2);
        LogCapture log;
        ASSERT_TRUE(p.Save());
        EXPECT_EQ(log.Warnings(), 1);
    }
    Preferences again(path);
    EXPECT_EQ(again.GetInt("coins"), 5);
    EXPECT_EQ(again.GetString("name"), "ann");
    EXPECT_EQ(again.GetInt("level"), 2);
    int junk = 0;
    for (int i = 0; i < 5000; ++i) junk += again.HasKey("junk" + std::to_string(i));
    EXPECT_EQ(junk, static_cast<int>(Preferences::kMaxUnusedKeys));
}

// Nothing at the file's name blocks the start or the quit: a pipe, a link to
// one or to a device is left alone with a warning, and the game runs on defaults.
TEST_F(PreferencesTest, APipeOrADeviceAtTheNameNeverBlocks) {
    struct Case {
        const char* what;
        void (*make)(const std::string& path);
    };
    const Case cases[] = {
        {"a pipe", [](const std::string& p) { mkfifo(p.c_str(), 0600); }},
        {"a link to a pipe",
         [](const std::string& p) {
             mkfifo((p + ".pipe").c_str(), 0600);
             symlink((p + ".pipe").c_str(), p.c_str());
         }},
        {"a link to /dev/zero", [](const std::string& p) { symlink("/dev/zero", p.c_str()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir fresh;
        const std::string file = fresh / "prefs.json";
        c.make(file);
        LogCapture log;
        Preferences p(file);  // the start
        EXPECT_EQ(p.GetInt("coins", 7), 7);
        p.SetInt("coins", 1);
        EXPECT_FALSE(p.Save());  // the quit
        EXPECT_EQ(log.Warnings(), 2);
    }
}
