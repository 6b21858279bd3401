// Whole-file writes only ever replace a regular file or make a new one, and
// the files the game creates are never opened through a planted symlink.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>

#include "backends/os/AtomicFile.h"
#include "backends/os/ServicesTestUtil.h"

using testutil::ReadText;
using testutil::TempDir;
using testutil::WriteText;

TEST(AtomicFile, OnlyARegularFileOrANewNameIsWritten) {
    struct Case {
        const char* name;
        void (*make)(const TempDir& d);
        bool written;
    };
    const Case cases[] = {
        {"a new name", [](const TempDir&) {}, true},
        {"a regular file", [](const TempDir& d) { WriteText(d / "target", "old"); }, true},
        {"a link to a regular file (the link is replaced, the file kept)",
         [](const TempDir& d) { symlink((d / "elsewhere").c_str(), (d / "target").c_str()); }, true},
        {"a pipe", [](const TempDir& d) { mkfifo((d / "target").c_str(), 0600); }, false},
        {"a folder", [](const TempDir& d) { std::filesystem::create_directory(d / "target"); }, false},
        {"a link to a device", [](const TempDir& d) { symlink("/dev/null", (d / "target").c_str()); }, false},
    };
    for (const Case& c : cases) {
        TempDir d;
        WriteText(d / "elsewhere", "theirs");
        c.make(d);
        std::string error;
        EXPECT_EQ(engine::WriteFileAtomically(d / "target", "new", &error), c.written) << c.name;
        EXPECT_EQ(ReadText(d / "elsewhere"), "theirs") << c.name;
        if (c.written) {
            EXPECT_EQ(ReadText(d / "target"), "new") << c.name;
        } else {
            EXPECT_NE(error.find("not a regular file"), std::string::npos) << c.name << ": " << error;
        }
        for (const std::string& e : d.Entries())
            EXPECT_EQ(e.find(".tmp-"), std::string::npos) << c.name << ": " << e << " left behind";
    }
}

TEST(AtomicFile, CreatedFilesNeverFollowALinkAndCloseOnExec) {
    TempDir d;
    WriteText(d / "private", "mine");
    symlink((d / "private").c_str(), (d / "planted").c_str());
    int fd = engine::OpenCreatedFile(d / "planted", O_WRONLY | O_APPEND | O_CREAT);
    EXPECT_EQ(fd, -1);
    EXPECT_EQ(errno, ELOOP);
    EXPECT_EQ(ReadText(d / "private"), "mine");

    fd = engine::OpenCreatedFile(d / "fresh", O_WRONLY | O_CREAT | O_EXCL);
    ASSERT_GE(fd, 0);
    EXPECT_TRUE(fcntl(fd, F_GETFD) & FD_CLOEXEC);
    struct stat info {};
    ASSERT_EQ(fstat(fd, &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u) << "readable by the user only";
    close(fd);
}

// What may sit at a file's name besides the file: none of it blocks the open,
// none of it is read, and the reason is a plain word.
TEST(AtomicFile, OnlyARegularFileOfOursIsReadAndNothingElseBlocks) {
    struct Case {
        const char* name;
        void (*make)(const std::string& target);
        engine::ReadOutcome outcome;
        const char* why;  // part of the reason given
        bool appendable;  // a regular file (or none): a log may go there
    };
    const Case cases[] = {
        {.name = "a small file",
         .make = [](const std::string& t) { WriteText(t, "stamp\n"); },
         .outcome = engine::ReadOutcome::Read,
         .why = "",
         .appendable = true},
        {.name = "nothing",
         .make = [](const std::string&) {},
         .outcome = engine::ReadOutcome::Absent,
         .why = "",
         .appendable = true},
        {.name = "a pipe",
         .make = [](const std::string& t) { mkfifo(t.c_str(), 0600); },
         .outcome = engine::ReadOutcome::Refused,
         .why = "is a pipe",
         .appendable = false},
        {.name = "a link to a pipe",
         .make =
             [](const std::string& t) {
                 mkfifo((t + ".pipe").c_str(), 0600);
                 symlink((t + ".pipe").c_str(), t.c_str());
             },
         .outcome = engine::ReadOutcome::Refused,
         .why = "is a link",
         .appendable = false},
        {.name = "a link to /dev/zero",
         .make = [](const std::string& t) { symlink("/dev/zero", t.c_str()); },
         .outcome = engine::ReadOutcome::Refused,
         .why = "is a link",
         .appendable = false},
        {.name = "a folder",
         .make = [](const std::string& t) { std::filesystem::create_directory(t); },
         .outcome = engine::ReadOutcome::Refused,
         .why = "is a folder",
         .appendable = false},
        {.name = "a 3 GB sparse file",
         .make =
             [](const std::string& t) {
                 WriteText(t, "");
                 ASSERT_EQ(truncate(t.c_str(), 3LL << 30), 0);
             },
         .outcome = engine::ReadOutcome::Refused,
         .why = "is larger than 65536 bytes",
         .appendable = true},
        {.name = "one byte past the limit",
         .make = [](const std::string& t) { WriteText(t, std::string(65537, 'x')); },
         .outcome = engine::ReadOutcome::Refused,
         .why = "is larger than",
         .appendable = true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir d;
        const std::string target = d / "stamp";
        c.make(target);
        std::string contents = "before", why;
        EXPECT_EQ(engine::ReadOwnFile(target, contents, engine::kDefaultReadLimit, &why), c.outcome);
        if (c.outcome == engine::ReadOutcome::Read) {
            EXPECT_EQ(contents, "stamp\n");
        } else {
            EXPECT_EQ(contents, "before");
            EXPECT_NE(why.find(c.why), std::string::npos) << why;
        }
        // Opened to append, as a log is: refused as well, never waited on.
        int fd = engine::OpenCreatedFile(target, O_WRONLY | O_APPEND | O_CREAT);
        EXPECT_EQ(fd >= 0, c.appendable);
        if (fd >= 0) {
            EXPECT_FALSE(fcntl(fd, F_GETFL) & O_NONBLOCK);
            close(fd);
        }
    }
}

// The system's own files may be links (a machine id often is), but a pipe
// or a device there is still never waited on.
TEST(AtomicFile, ASystemFileMayBeALinkButNothingElse) {
    TempDir d;
    WriteText(d / "real", "id\n");
    symlink((d / "real").c_str(), (d / "link").c_str());
    symlink("/dev/zero", (d / "zero").c_str());
    mkfifo((d / "pipe").c_str(), 0600);
    std::string contents;
    EXPECT_TRUE(engine::ReadSystemFile(d / "link", contents));
    EXPECT_EQ(contents, "id\n");
    EXPECT_FALSE(engine::ReadSystemFile(d / "zero", contents));
    EXPECT_FALSE(engine::ReadSystemFile(d / "pipe", contents));
}

// Temporaries of killed writes go by one rule, whatever file they were for:
// ours, a regular file, and either its process gone or older than a minute
// (a pid that is alive may be another process by now; pid 1 always is).
TEST(AtomicFile, LeftoverTemporariesGoByOwnerAgeAndName) {
    pid_t dead = fork();
    if (dead == 0) _exit(0);
    ASSERT_GT(dead, 0);
    waitpid(dead, nullptr, 0);
    const std::string gone = std::to_string(dead), live = std::to_string(getppid());
    struct Entry {
        std::string name;
        bool old;  // last written two minutes ago
        bool kept;
    };
    const Entry entries[] = {
        {.name = "icon.png.tmp-" + gone + "-0", .old = false, .kept = false},
        {.name = "a1b2-64x64.rgba.tmp-" + gone + "-12", .old = false, .kept = false},
        {.name = "renderer-version.tmp-1-0", .old = true, .kept = false},  // pid 1, but long dead a write
        {.name = "prefs.json.tmp-" + live + "-3", .old = true, .kept = false},
        {.name = "prefs.json.tmp-" + live + "-4", .old = false, .kept = true},  // may be writing now
        {.name = "renderer-version.tmp-1-1", .old = false, .kept = true},
        {.name = "notes.tmp-x-1", .old = true, .kept = true},  // not a name we make
        {.name = ".tmp-" + gone + "-1", .old = true, .kept = true},
        {.name = "prefs.json", .old = true, .kept = true},
    };
    TempDir d;
    for (const Entry& e : entries) {
        WriteText(d / e.name, "x");
        if (e.old) {
            const timespec times[2] = {{std::time(nullptr) - 120, 0}, {std::time(nullptr) - 120, 0}};
            ASSERT_EQ(utimensat(AT_FDCWD, (d / e.name).c_str(), times, 0), 0);
        }
    }
    std::filesystem::create_directory(d / ("folder.tmp-" + gone + "-0"));  // not a file: left alone
    EXPECT_EQ(engine::RemoveStaleTemporariesIn(d.Path()), 4);
    for (const Entry& e : entries) EXPECT_EQ(std::filesystem::exists(d / e.name), e.kept) << e.name;
    EXPECT_TRUE(std::filesystem::exists(d / ("folder.tmp-" + gone + "-0")));
}
