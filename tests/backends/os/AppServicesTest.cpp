// Links, folders, the device id and the small switches of AppServices.
#include <SDL.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <filesystem>
#include <sstream>
#include <thread>

#include "backends/os/AppServices.h"
#include "backends/os/Preferences.h"
#include "backends/os/ServicesTestUtil.h"
#include "backends/os/Sha256.h"
#include "engine/Engine.h"

using engine::AppServices;
using testutil::LogCapture;
using testutil::ScopedEnv;
using testutil::TempDir;

namespace {

struct Opened {
    std::string program, arg;
};
// Global because the opener is a plain function and has nowhere else to keep its calls.
std::vector<Opened> g_opened;

// Reports success each time, so a false from OpenURL means that the link was refused and not that
// a program failed to start.
bool CaptureOpener(const std::string& program, const std::string& arg) {
    g_opened.push_back({program, arg});
    return true;
}

// The opener and the store prefix are static in AppServices. TearDown puts the real opener and an
// empty prefix back, or later tests would run with these.
class OpenURLTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_opened.clear();
        AppServices::SetOpenerForTests(&CaptureOpener);
        AppServices::SetStoreWebPrefix("https://store.example/app?id=");
    }
    void TearDown() override {
        AppServices::SetOpenerForTests(nullptr);
        AppServices::SetStoreWebPrefix("");
    }
};

// True for an empty string too, so a caller has to check the length as well.
bool IsLowerHex(const std::string& s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return std::isdigit(c) || (c >= 'a' && c <= 'f'); });
}

}  // namespace

TEST_F(OpenURLTest, OnlyWebAndMailLinksAreOpenedAndWithoutAShell) {
    struct Case {
        std::string url;
        const char* program;  // null: refused
        std::string arg;
    };
    const Case cases[] = {
        {"http://example.com/rules", "xdg-open", "http://example.com/rules"},
        {"HTTPS://Example.com/a?b=c#d", "xdg-open", "HTTPS://Example.com/a?b=c#d"},
        {"mailto:team@example.com?subject=Carrom", "xdg-email", "mailto:team@example.com?subject=Carrom"},
        {"MailTo:team@example.com", "xdg-email", "MailTo:team@example.com"},
        {"market://details?id=com.woodlines.carrom", "xdg-open",
         "https://store.example/app?id=com.woodlines.carrom"},
        {"Market://details?id=a.b_c&referrer=menu", "xdg-open", "https://store.example/app?id=a.b_c"},
        {"file:///etc/passwd", nullptr, {}},
        {"javascript:alert(1)", nullptr, {}},
        {"ftp://example.com/", nullptr, {}},
        {"http://a b", nullptr, {}},
        {"http://example.com/\n--help", nullptr, {}},
        {"http://example.com/\x7f", nullptr, {}},
        {"http://example.com/caf\xc3\xa9", nullptr, {}},  // raw bytes instead of %-escapes
        {"", nullptr, {}},
        {"http:", nullptr, {}},
        {"http://", nullptr, {}},
        {"https:///only-a-path", nullptr, {}},
        {"mailto:", nullptr, {}},
        {"--help", nullptr, {}},
        {"-http://example.com", nullptr, {}},
        {"example.com", nullptr, {}},
        {"market://details?id=", nullptr, {}},
        {"market://details?id=a$(reboot)", nullptr, {}},
        {"market://search?q=carrom", nullptr, {}},
    };
    for (const Case& c : cases) {
        // Emptied for each row, so the size checks below speak of this link alone.
        g_opened.clear();
        LogCapture log;
        bool opened = AppServices::OpenURL(c.url);
        // The question and the act must agree on every row, or a caller that asks first would be
        // misled.
        EXPECT_EQ(AppServices::IsOpenableURL(c.url), opened) << c.url;
        if (c.program) {
            EXPECT_TRUE(opened) << c.url;
            // An ASSERT, because the next lines index the first entry.
            ASSERT_EQ(g_opened.size(), 1u) << c.url;
            EXPECT_EQ(g_opened[0].program, c.program) << c.url;
            EXPECT_EQ(g_opened[0].arg, c.arg) << c.url;
            EXPECT_EQ(log.Warnings(), 0) << c.url;
        } else {
            EXPECT_FALSE(opened) << c.url;
            EXPECT_TRUE(g_opened.empty()) << c.url;
            EXPECT_EQ(log.Warnings(), 1) << c.url;
        }
    }
}

TEST_F(OpenURLTest, MarketLinksNeedAWebPrefixThatIsItselfAWebLink) {
    const std::string link = "market://details?id=com.woodlines.carrom";
    AppServices::SetStoreWebPrefix("");
    EXPECT_FALSE(AppServices::OpenURL(link)) << "no store configured";
    AppServices::SetStoreWebPrefix("market://details?id=");  // would loop
    EXPECT_FALSE(AppServices::OpenURL(link));
    AppServices::SetStoreWebPrefix("file:///store/");
    EXPECT_FALSE(AppServices::OpenURL(link));
    // Covers the three refusals above together: none of them reached the opener.
    EXPECT_TRUE(g_opened.empty());
    AppServices::SetStoreWebPrefix("https://store.example/");
    EXPECT_EQ(AppServices::StoreWebPrefix(), "https://store.example/");
    EXPECT_TRUE(AppServices::OpenURL(link));
}

// The id is the SHA-256 of the machine id, a colon and the app's identifier, written as 64 hex
// digits. With the identifier in the hash, another app on the same machine would get a different
// id.
TEST(AppServices, DeviceIdIsAStableHashNeverTheRawMachineId) {
    std::string id = AppServices::DeviceUniqueIdentifier();
    EXPECT_EQ(id, AppServices::DeviceUniqueIdentifier());
    EXPECT_EQ(id.size(), 64u);
    EXPECT_TRUE(IsLowerHex(id)) << id;
    std::string raw = testutil::ReadText("/etc/machine-id");
    if (raw.empty()) raw = testutil::ReadText("/var/lib/dbus/machine-id");
    // On a machine with neither file only the shape and the stability of the id are checked.
    if (!raw.empty()) {
        // Drops the newline at the end of the file, which is not part of what gets hashed.
        raw.erase(raw.find_last_not_of("\n") + 1);
        EXPECT_EQ(id.find(raw), std::string::npos);
        EXPECT_EQ(id, engine::Sha256Hex(raw + ":" + AppServices::Identifier()));
    }
}

TEST(AppServices, WithoutAMachineIdARandomIdIsMadeOnceAndKept) {
    TempDir dir;
    testutil::WriteText(dir / "machine-id", "0123456789abcdef0123456789abcdef\n");
    testutil::WriteText(dir / "empty-id", "\n");
    const std::string empty = dir / "empty-id";
    // Two ways of having no id: a file that is not there and one with nothing but a newline. The
    // array holds bare pointers, so the string behind the second needs a name and has to live as
    // long as the array.
    const char* missing[] = {"/nonexistent/machine-id", empty.c_str()};
    std::filesystem::create_directories(dir / "a");
    std::filesystem::create_directories(dir / "b");

    std::string first = engine::detail::DeviceIdFrom(missing, 2, [&] { return dir / "a"; });
    ASSERT_EQ(first.size(), 64u);
    // The random part is kept in a file called device-id in the folder the callback names.
    std::string kept = testutil::ReadText(dir / "a/device-id");
    ASSERT_FALSE(kept.empty());
    EXPECT_EQ(first.find(kept.substr(0, 32)), std::string::npos) << "the kept id is hashed too";
    EXPECT_EQ(engine::detail::DeviceIdFrom(missing, 2, [&] { return dir / "a"; }), first)
        << "read back, not made again";
    EXPECT_NE(engine::detail::DeviceIdFrom(missing, 2, [&] { return dir / "b"; }), first)
        << "another install, another id";

    std::string machine = dir / "machine-id";
    const char* present[] = {"/nonexistent/machine-id", machine.c_str()};
    // Fails the test if it is called at all: the folder callback is a last resort, and running it
    // could create a folder for nothing.
    auto unused = [] {
        ADD_FAILURE() << "with a machine id no folder is needed (nor made)";
        return std::string();
    };
    EXPECT_EQ(engine::detail::DeviceIdFrom(present, 2, unused),
              engine::Sha256Hex("0123456789abcdef0123456789abcdef:" + AppServices::Identifier()));

    // A regular file where the folder should be, so nothing can be stored below it. The result is
    // then empty and not a random id that would be different at the next start.
    testutil::WriteText(dir / "blocker", "x");
    EXPECT_EQ(engine::detail::DeviceIdFrom(missing, 2, [&] { return dir / "blocker"; }), "")
        << "nowhere to keep it";
}

TEST(AppServices, FoldersFollowTheXdgVariablesWithHomeFallbacks) {
    struct Case {
        const char* variable;
        std::string (*folder)();
        const char* underHome;
    };
    const Case cases[] = {
        {"XDG_CACHE_HOME", &AppServices::CacheFolder, ".cache"},
        {"XDG_CONFIG_HOME", &AppServices::ConfigFolder, ".config"},
        {"XDG_STATE_HOME", &AppServices::StateFolder, ".local/state"},
    };
    const std::string id = AppServices::Identifier();
    for (const Case& c : cases) {
        TempDir dir;
        // Keeps the real home out of the test. The folder does not exist yet, so the fallback has
        // to make it along with its parents.
        ScopedEnv home("HOME", dir / "home");
        {
            ScopedEnv xdg(c.variable, dir / "xdg/deeper");
            EXPECT_EQ(c.folder(), dir / ("xdg/deeper/" + id)) << c.variable;
            EXPECT_TRUE(std::filesystem::is_directory(dir / ("xdg/deeper/" + id))) << "made with its parents";
        }
        // For the state row this is home/.local/state/ and the identifier, below the test's
        // folder.
        std::string expectedHome = dir / ("home/" + std::string(c.underHome) + "/" + id);
        {
            // nullopt takes the variable out of the environment; the empty value further down is a
            // case of its own with the same result.
            ScopedEnv xdg(c.variable, std::nullopt);
            EXPECT_EQ(c.folder(), expectedHome) << c.variable;
        }
        {
            ScopedEnv xdg(c.variable, "relative/path");  // not absolute: ignored
            EXPECT_EQ(c.folder(), expectedHome) << c.variable;
        }
        {
            ScopedEnv xdg(c.variable, "");
            EXPECT_EQ(c.folder(), expectedHome) << c.variable;
        }
        EXPECT_TRUE(std::filesystem::is_directory(expectedHome));
    }
}

TEST(AppServices, AnUnusableFolderFallsBackToTheTempFolderWithOneWarning) {
    TempDir dir;
    testutil::WriteText(dir / "blocker", "x");
    // The parent is a regular file, so the folder cannot be made even by root, whom mere
    // permission bits would not stop.
    ScopedEnv xdg("XDG_CACHE_HOME", dir / "blocker/cache");
    LogCapture log;
    std::string folder = AppServices::CacheFolder();
    EXPECT_FALSE(folder.empty());
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    // The folder must lie outside the test's own directory, which shows that the blocked path was
    // given up.
    EXPECT_EQ(folder.find(dir.Path()), std::string::npos);
    EXPECT_EQ(AppServices::CacheFolder(), folder);
    EXPECT_EQ(log.Warnings(), 1) << "reported once, not on every use";
}

TEST(AppServices, QuitReachesTheEngineAndTheEventQueue) {
    {
        // Lives only in this block, so that the second half runs with no engine at all.
        engine::Engine eng;
        AppServices::Quit();  // no SDL yet: only the engine hears it
        EXPECT_TRUE(eng.QuitRequested());
    }
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
    // Clears older quit events, so that the one found below comes from this call.
    SDL_FlushEvent(SDL_QUIT);
    AppServices::Quit();  // and no engine: nothing to ask, no crash
    SDL_PumpEvents();
    SDL_Event e;
    // SDL_GETEVENT also takes the event off the queue, so no later test meets it.
    EXPECT_EQ(SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_QUIT, SDL_QUIT), 1);
    SDL_QuitSubSystem(SDL_INIT_EVENTS);
}

TEST(AppServices, SwitchesWithoutADeviceAreRemembered) {
    // No video and no haptic subsystem here: the calls must not need them.
    AppServices::KeepScreenOn(true);
    EXPECT_TRUE(AppServices::KeepsScreenOn());
    AppServices::KeepScreenOn(false);
    EXPECT_FALSE(AppServices::KeepsScreenOn());
    AppServices::SetMultiTouch(true);
    EXPECT_TRUE(AppServices::MultiTouch());
    AppServices::SetMultiTouch(false);
    // The count belongs to the whole process, so only the difference is compared.
    int before = AppServices::VibrateCount();
    AppServices::Vibrate();
    AppServices::Vibrate();
    EXPECT_EQ(AppServices::VibrateCount(), before + 2);
}

TEST(AppServices, NamesAndVersion) {
    EXPECT_EQ(AppServices::Version(), "1.0");
    EXPECT_EQ(AppServices::ProductName(), "Carrom");
    EXPECT_EQ(AppServices::Platform(), engine::PlatformKind::LinuxDesktop);
    const std::string id = AppServices::Identifier();
    // The identifier becomes a folder name and a part of the device id's hash; lower-case letters
    // and dots are all it may hold.
    EXPECT_TRUE(std::all_of(id.begin(), id.end(), [](char c) { return std::islower(c) || c == '.'; })) << id;
}

namespace {

// A stand-in for the shared temp directory: world-writable and sticky, with
// the name the game's fallback folder would take there.
struct SharedTemp {
    TempDir dir;
    // Built from dir, which therefore has to be declared first. The name is the identifier, a dash
    // and the user's number, and it must match the one AppServices builds, or the plants below
    // would lie where nobody looks.
    std::string fallback = dir / (AppServices::Identifier() + "-" + std::to_string(geteuid()));
    // Set with chmod, which the umask does not trim, unlike a mode given when a folder is made.
    SharedTemp() { chmod(dir.Path().c_str(), 01777); }
};

}  // namespace

TEST(AppServices, AFallbackFolderAnotherUserCouldPlantIsNeverUsed) {
    if (geteuid() != 0) GTEST_SKIP() << "planting as another user needs root";
    struct Case {
        const char* name;
        // A plain function pointer is enough, as the lambdas capture nothing and get all they need
        // from t.
        void (*plant)(const SharedTemp& t);
    };
    const Case cases[] = {
        {"made by another user, with a link to our file inside",
         [](const SharedTemp& t) {
             std::filesystem::create_directories(t.fallback + "/state");
             symlink((t.dir / "victim.txt").c_str(), (t.fallback + "/state/carrom.log").c_str());
             // Open to everyone, so the folder is usable as far as its mode goes and only its
             // owner speaks against it.
             chmod(t.fallback.c_str(), 0777);
             chown(t.fallback.c_str(), testutil::kOtherUser, testutil::kOtherUser);
             chown((t.fallback + "/state").c_str(), testutil::kOtherUser, testutil::kOtherUser);
         }},
        {"a symlink to a folder of theirs",
         [](const SharedTemp& t) {
             std::filesystem::create_directories(t.dir / "theirs/state");
             chown((t.dir / "theirs").c_str(), testutil::kOtherUser, testutil::kOtherUser);
             symlink((t.dir / "theirs").c_str(), t.fallback.c_str());
         }},
        {"a file", [](const SharedTemp& t) { testutil::WriteText(t.fallback, "x"); }},
    };
    for (const Case& c : cases) {
        SharedTemp t;
        testutil::WriteText(t.dir / "victim.txt", "private");
        testutil::WriteText(t.dir / "blocker", "x");
        c.plant(t);
        // These three lines leave the planted name as the only place to go: the state folder is
        // blocked by a file, there is no runtime folder, and the temp folder is ours.
        ScopedEnv tmp("TMPDIR", t.dir.Path());
        ScopedEnv runtime("XDG_RUNTIME_DIR", std::nullopt);
        ScopedEnv state("XDG_STATE_HOME", t.dir / "blocker/state");
        LogCapture log;
        // An empty name tells the caller that there is no folder; it is preferred to using one
        // that somebody else controls.
        EXPECT_EQ(AppServices::StateFolder(), "") << c.name;
        EXPECT_EQ(log.Warnings(), 1) << c.name;
        EXPECT_EQ(testutil::ReadText(t.dir / "victim.txt"), "private") << c.name;
    }
}

TEST(AppServices, TheFallbackIsAPrivateFolderAndTheRuntimeFolderComesFirst) {
    SharedTemp t;
    testutil::WriteText(t.dir / "blocker", "x");
    ScopedEnv tmp("TMPDIR", t.dir.Path());
    // Blocked for both halves of the test, so each call has to fall back; only the runtime folder
    // changes between them.
    ScopedEnv cache("XDG_CACHE_HOME", t.dir / "blocker/cache");
    struct stat info {};
    {
        ScopedEnv runtime("XDG_RUNTIME_DIR", std::nullopt);
        LogCapture log;
        EXPECT_EQ(AppServices::CacheFolder(), t.fallback + "/cache");
        // lstat does not follow links, so a symlink to a private folder would not pass as one.
        ASSERT_EQ(lstat(t.fallback.c_str(), &info), 0);
        EXPECT_TRUE(S_ISDIR(info.st_mode));
        // The mask leaves the permission bits alone: the user may do everything, group and others
        // nothing.
        EXPECT_EQ(info.st_mode & 0777, 0700u);
        EXPECT_EQ(info.st_uid, geteuid());
    }
    std::filesystem::create_directories(t.dir / "run");
    chmod((t.dir / "run").c_str(), 0700);
    // From here on both fallbacks are possible, and the runtime folder has to win over the temp
    // folder.
    ScopedEnv runtime("XDG_RUNTIME_DIR", t.dir / "run");
    LogCapture log;
    std::string folder = AppServices::CacheFolder();
    // No user number in this name, unlike the one in the temp folder, which all users share.
    EXPECT_EQ(folder, t.dir / ("run/" + AppServices::Identifier() + "/cache"));
    ASSERT_EQ(lstat(folder.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
}

TEST(AppServices, AReadOnlyConfigFolderIsStillTheOneReadFrom) {
    // Root writes anywhere, so the check runs as another user in a child.
    TempDir dir;
    // The child may run as another user, who has to pass through this folder to reach the file.
    chmod(dir.Path().c_str(), 0755);
    const std::string folder = dir / ("config/" + AppServices::Identifier());
    std::filesystem::create_directories(folder);
    testutil::WriteText(folder + "/prefs.json", R"({"sound": 0, "StrikerIndex": 2})");
    // Root changes to another user for the child; anyone else stays who they are, since the
    // folder's mode already stops them.
    const uid_t user = geteuid() == 0 ? testutil::kOtherUser : geteuid();
    for (const std::string& p : {dir / "config", folder, folder + "/prefs.json"})
        chown(p.c_str(), user, user);
    // Read and enter, but no new files. This comes after prefs.json is written, because a user
    // other than root could not create it any more.
    chmod(folder.c_str(), 0555);
    chmod((folder + "/prefs.json").c_str(), 0444);
    // The checks run in a child process, where a failed EXPECT would not reach this one, so each
    // step has its own exit number.
    int result = testutil::RunInChildAs(user, [&] {
        // Changes the child's environment only, so nothing has to be put back.
        setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
        LogCapture log;
        if (AppServices::ConfigFolder() != folder) return 1;
        engine::Preferences p(folder + "/prefs.json");
        // The default for sound is 1, so getting 0 proves that the value came from the file.
        if (p.GetInt("sound", 1) != 0 || p.GetInt("StrikerIndex") != 2) return 2;
        p.SetInt("sound", 1);
        // Both saves must fail, and the pair may warn only once.
        if (p.Save() || p.Save()) return 3;
        if (log.Warnings() != 1) return 4;
        return 0;
    });
    EXPECT_EQ(result, 0) << "1: moved to another folder, 2: not read, 3: saved, 4: not warned once";
    EXPECT_EQ(testutil::ReadText(folder + "/prefs.json"), R"({"sound": 0, "StrikerIndex": 2})");
}

// The real opener, found on PATH: a stand-in that writes down the descriptors
// it was given. Only the standard three get there, whatever the game holds
// open without close-on-exec (here a pipe, as a library might leave one).
TEST(AppServices, TheLinkOpenerGetsOnlyTheStandardDescriptors) {
    testutil::TempDir dir;
    const std::string seen = dir / "fds";
    // The list is written under another name and then moved, so the file appears complete.
    // Otherwise the loop below could read it half written.
    testutil::WriteText(dir / "xdg-open", "#!/bin/sh\nls /proc/self/fd > " + seen + ".part && mv " + seen +
                                              ".part " + seen + "\n");
    ASSERT_EQ(chmod((dir / "xdg-open").c_str(), 0755), 0);
    const char* path = std::getenv("PATH");
    ScopedEnv onPath("PATH", dir.Path() + ":" + (path ? path : ""));
    int leaked[2];
    ASSERT_EQ(pipe(leaked), 0);  // not close-on-exec
    // Null selects the real launcher, which the other link tests replace with a recorder.
    AppServices::SetOpenerForTests(nullptr);
    ASSERT_TRUE(AppServices::OpenURL("https://example.org/"));
    // The script runs in a process of its own, so its file may come later than the return of
    // OpenURL. The wait ends as soon as the file exists, or after 30000 rounds of at least 1 ms,
    // some 30 seconds.
    for (int i = 0; i < 30000 && !std::filesystem::exists(seen); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Closed only now: the pipe has to be open while the opener is started, or there would be
    // nothing to leak.
    close(leaked[0]);
    close(leaked[1]);
    std::istringstream listed(testutil::ReadText(seen));
    std::vector<std::string> fds;
    for (std::string fd; listed >> fd;) fds.push_back(fd);
    // ls itself opens one to read the folder: the three, and that one.
    EXPECT_LE(fds.size(), 4u) << testutil::ReadText(seen);
    // Had the pipe been passed on, the list would hold six entries: the standard three, two pipe
    // ends and the one ls opens.
    for (const std::string& fd : fds) EXPECT_TRUE(fd == "0" || fd == "1" || fd == "2" || fd == "3") << fd;
}
