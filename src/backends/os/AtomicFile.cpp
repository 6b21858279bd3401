#include "backends/os/AtomicFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <spdlog/spdlog.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace engine {

namespace {

// Temporaries are "<name>.tmp-<pid>-<counter>".
const char* const kTempMarker = ".tmp-";
// A name planted where our temporary would go is skipped, a few times over.
constexpr int kTempAttempts = 16;

std::string Folder(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string BaseName(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool Fail(std::string* error, const std::string& what) {
    if (error) *error = what + ": " + std::strerror(errno);
    return false;
}

// Closes and removes the temporary, keeping errno for the message.
bool Abandon(int fd, const std::string& temp, std::string* error, const std::string& what) {
    int saved = errno;
    if (fd >= 0) ::close(fd);
    ::unlink(temp.c_str());
    errno = saved;
    return Fail(error, what);
}

// The pid in "<name>.tmp-<pid>-<n>", or 0 when the entry is not such a name.
// An empty `name` takes any file's temporaries.
pid_t TemporaryOwner(const std::string& entry, const std::string& name) {
    size_t start;
    if (name.empty()) {
        const size_t marker = entry.rfind(kTempMarker);
        if (marker == std::string::npos || marker == 0) return 0;
        start = marker + std::strlen(kTempMarker);
    } else {
        const std::string prefix = name + kTempMarker;
        if (entry.size() <= prefix.size() || entry.compare(0, prefix.size(), prefix) != 0) return 0;
        start = prefix.size();
    }
    const char* p = entry.c_str() + start;
    char* end = nullptr;
    errno = 0;
    long pid = std::strtol(p, &end, 10);
    if (errno != 0 || end == p || *end != '-' || pid <= 0 || pid > INT32_MAX) return 0;
    const char* counter = end + 1;
    if (*counter == '\0') return 0;
    for (const char* c = counter; *c; ++c)
        if (*c < '0' || *c > '9') return 0;
    return static_cast<pid_t>(pid);
}

// open(2) with O_NONBLOCK and O_CLOEXEC, then a regular file or nothing.
int OpenRegular(const std::string& path, int flags, unsigned mode) {
    int fd;
    do {
        fd = ::open(path.c_str(), flags | O_NONBLOCK | O_CLOEXEC, static_cast<mode_t>(mode));
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return -1;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        errno = EINVAL;
        return -1;
    }
    // Blocking again for what follows (it changes nothing for a regular file,
    // but a caller's own flags are kept as asked).
    if (!(flags & O_NONBLOCK)) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

ReadOutcome ReadFrom(const std::string& path, bool followLinks, std::string& contents, size_t maxBytes,
                     std::string* why) {
    const int fd = OpenRegular(path, O_RDONLY | (followLinks ? 0 : O_NOFOLLOW), 0);
    if (fd < 0) {
        if (errno == ENOENT) return ReadOutcome::Absent;
        if (why) *why = DescribeOpenFailure(path, errno);
        return ReadOutcome::Refused;
    }
    struct stat info {};
    ::fstat(fd, &info);
    if (static_cast<uintmax_t>(info.st_size) > maxBytes) {
        ::close(fd);
        if (why) *why = "is larger than " + std::to_string(maxBytes) + " bytes";
        return ReadOutcome::Refused;
    }
    // Read to one byte past the limit: a file that grows while it is read is
    // refused as well, never read without end.
    std::string text;
    text.resize(static_cast<size_t>(info.st_size) + 1);
    size_t have = 0;
    for (;;) {
        if (have == text.size()) {
            if (text.size() > maxBytes) break;
            text.resize(std::min(text.size() * 2, maxBytes + 1));
        }
        ssize_t n = ::read(fd, text.data() + have, text.size() - have);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            const int saved = errno;
            ::close(fd);
            if (why) *why = std::string("cannot be read: ") + std::strerror(saved);
            return ReadOutcome::Refused;
        }
        if (n == 0) break;
        have += static_cast<size_t>(n);
    }
    ::close(fd);
    if (have > maxBytes) {
        if (why) *why = "is larger than " + std::to_string(maxBytes) + " bytes";
        return ReadOutcome::Refused;
    }
    text.resize(have);
    contents = std::move(text);
    return ReadOutcome::Read;
}

bool RemoveIfStale(int dirFd, const char* entry, pid_t owner) {
    struct stat info {};
    if (::fstatat(dirFd, entry, &info, AT_SYMLINK_NOFOLLOW) != 0) return false;
    // Only a regular file of this user: a name someone else put there is theirs.
    if (!S_ISREG(info.st_mode) || info.st_uid != ::getuid()) return false;
    const bool old = std::time(nullptr) - info.st_mtime >= kStaleTemporarySeconds;
    // A pid reused by this very process: a write of ours is not running while
    // the files are being opened.
    const bool gone = owner == ::getpid() || (::kill(owner, 0) != 0 && errno == ESRCH);
    return (old || gone) && ::unlinkat(dirFd, entry, 0) == 0;
}

int RemoveTemporaries(const std::string& folder, const std::string& name) {
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return 0;
    int removed = 0;
    while (dirent* e = ::readdir(dir)) {
        const pid_t owner = TemporaryOwner(e->d_name, name);
        if (owner != 0 && RemoveIfStale(::dirfd(dir), e->d_name, owner)) ++removed;
    }
    ::closedir(dir);
    return removed;
}

}  // namespace

int OpenCreatedFile(const std::string& path, int flags, unsigned mode) {
    return OpenRegular(path, flags | O_NOFOLLOW, mode);
}

std::string DescribeOpenFailure(const std::string& path, int error) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) == 0) {
        if (S_ISLNK(info.st_mode)) return "is a link";
        if (S_ISFIFO(info.st_mode)) return "is a pipe";
        if (S_ISDIR(info.st_mode)) return "is a folder";
        if (S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode)) return "is a device";
        if (S_ISSOCK(info.st_mode)) return "is a socket";
    }
    return std::string("cannot be opened: ") + std::strerror(error);
}

ReadOutcome ReadOwnFile(const std::string& path, std::string& contents, size_t maxBytes, std::string* why) {
    return ReadFrom(path, false, contents, maxBytes, why);
}

bool ReadWholeFile(const std::string& path, std::string& contents, size_t maxBytes) {
    std::string why;
    const ReadOutcome outcome = ReadOwnFile(path, contents, maxBytes, &why);
    if (outcome == ReadOutcome::Refused) spdlog::warn("{} {}; it is not used", path, why);
    return outcome == ReadOutcome::Read;
}

bool ReadSystemFile(const std::string& path, std::string& contents, size_t maxBytes) {
    return ReadFrom(path, true, contents, maxBytes, nullptr) == ReadOutcome::Read;
}

bool IsNewPathOrRegularFile(const std::string& path) {
    if (path.empty()) return false;
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return errno == ENOENT;
    return S_ISREG(info.st_mode);
}

bool WriteFileAtomically(const std::string& path, const std::string& contents, std::string* error) {
    return WriteFileAtomically(path, {std::string_view(contents)}, error);
}

bool WriteFileAtomically(const std::string& path, std::initializer_list<std::string_view> parts,
                         std::string* error) {
    if (!IsNewPathOrRegularFile(path)) {
        errno = EEXIST;
        if (error) *error = path + " exists and is not a regular file; it is left alone";
        return false;
    }
    // pid and a counter keep two writers (two processes, or two stores in one) apart.
    static std::atomic<unsigned> counter{0};
    std::string temp;
    int fd = -1;
    for (int attempt = 0; attempt < kTempAttempts && fd < 0; ++attempt) {
        temp = path + kTempMarker + std::to_string(getpid()) + "-" + std::to_string(counter++);
        fd = OpenCreatedFile(temp, O_WRONLY | O_CREAT | O_EXCL, 0644);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) return Fail(error, "cannot create " + temp);

    for (std::string_view part : parts) {
        const char* p = part.data();
        size_t left = part.size();
        while (left > 0) {
            ssize_t n = ::write(fd, p, left);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                if (n == 0) errno = EIO;
                return Abandon(fd, temp, error, "cannot write " + temp);
            }
            p += n;
            left -= static_cast<size_t>(n);
        }
    }
    if (::fsync(fd) != 0) return Abandon(fd, temp, error, "cannot flush " + temp);
    if (::close(fd) != 0) return Abandon(-1, temp, error, "cannot close " + temp);
    if (::rename(temp.c_str(), path.c_str()) != 0)
        return Abandon(-1, temp, error, "cannot rename " + temp + " to " + path);
    // The rename itself lives in the folder: flush it too, or a power cut
    // could bring back the old file. A failure here loses nothing already written.
    int dir = ::open(Folder(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

int RemoveStaleTemporaries(const std::string& path) {
    return RemoveTemporaries(Folder(path), BaseName(path));
}

int RemoveStaleTemporariesIn(const std::string& folder) {
    return RemoveTemporaries(folder, std::string());
}

}  // namespace engine
