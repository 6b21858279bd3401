#include "backends/os/AtomicFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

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
pid_t TemporaryOwner(const std::string& entry, const std::string& name) {
    const std::string prefix = name + kTempMarker;
    if (entry.size() <= prefix.size() || entry.compare(0, prefix.size(), prefix) != 0) return 0;
    const char* p = entry.c_str() + prefix.size();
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

}  // namespace

int OpenCreatedFile(const std::string& path, int flags, unsigned mode) {
    int fd;
    do {
        fd = ::open(path.c_str(), flags | O_NOFOLLOW | O_CLOEXEC, static_cast<mode_t>(mode));
    } while (fd < 0 && errno == EINTR);
    return fd;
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

bool ReadWholeFile(const std::string& path, std::string& contents) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream buffer;
    buffer << in.rdbuf();
    if (in.bad()) return false;
    contents = buffer.str();
    return true;
}

int RemoveStaleTemporaries(const std::string& path) {
    const std::string folder = Folder(path), name = BaseName(path);
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return 0;
    int removed = 0;
    const pid_t self = getpid();
    while (dirent* e = ::readdir(dir)) {
        pid_t owner = TemporaryOwner(e->d_name, name);
        if (owner == 0) continue;
        // Gone, or a pid reused by this very process: a write of ours is not
        // running while the store is being opened.
        bool gone = owner == self || (::kill(owner, 0) != 0 && errno == ESRCH);
        if (gone && ::unlinkat(::dirfd(dir), e->d_name, 0) == 0) ++removed;
    }
    ::closedir(dir);
    return removed;
}

}  // namespace engine
