// Whole-file writes only ever replace a regular file or make a new one, and
// the files the game creates are never opened through a planted symlink.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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
