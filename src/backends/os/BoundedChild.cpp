#include "backends/os/BoundedChild.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace engine {

namespace {

// The sanitizers reserve terabytes of shadow address space up front, so an
// address-space limit would stop their child at once: there the deadline alone bounds it.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kAddressSpaceLimited = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
constexpr bool kAddressSpaceLimited = false;
#else
constexpr bool kAddressSpaceLimited = true;
#endif
#else
constexpr bool kAddressSpaceLimited = true;
#endif

// The exit status of a child whose work said no.
constexpr int kWorkFailed = 3;
// Each message back starts with its length and whether the work succeeded.
struct Envelope {
    uint64_t length;
    uint32_t succeeded;
    uint32_t reserved;
};

// The child's address space as forked: its own limit goes on top of it.
size_t CurrentAddressSpace() {
    std::FILE* f = std::fopen("/proc/self/statm", "r");
    if (!f) return 0;
    unsigned long pages = 0;
    if (std::fscanf(f, "%lu", &pages) != 1) pages = 0;
    std::fclose(f);
    return static_cast<size_t>(pages) * static_cast<size_t>(::sysconf(_SC_PAGESIZE));
}

bool WriteAll(int fd, const void* data, size_t size) {
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        ssize_t n = ::write(fd, p, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

[[noreturn]] void RunChild(const std::function<bool(std::string&)>& work, const ChildLimits& limits, int out,
                           int devNull, pid_t parent) {
    // The caller kills a late child, but a caller that is gone kills nothing: the
    // child goes with the thread that forked it, and at its own deadline whatever
    // it is doing (a child of a threaded process can wait for ever on a lock that
    // a thread held at the fork, asleep, out of reach of its CPU limit).
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != parent) ::_exit(1);
    ::signal(SIGALRM, SIG_DFL);
    ::alarm(static_cast<unsigned>(std::ceil(limits.seconds)) + 1);
    ::dup2(devNull, STDOUT_FILENO);
    ::dup2(devNull, STDERR_FILENO);
    const rlim_t cpu = static_cast<rlim_t>(std::ceil(limits.seconds)) + 1;
    rlimit cpuLimit{cpu, cpu};
    ::setrlimit(RLIMIT_CPU, &cpuLimit);
    rlimit noFiles{0, 0};
    ::setrlimit(RLIMIT_FSIZE, &noFiles);  // the work writes no file
    if (kAddressSpaceLimited) {
        const rlim_t space = static_cast<rlim_t>(CurrentAddressSpace() + limits.memoryBytes);
        rlimit spaceLimit{space, space};
        ::setrlimit(RLIMIT_AS, &spaceLimit);
    }
    std::string result;
    bool ok = false;
    try {
        ok = work(result);
    } catch (...) {  // std::bad_alloc at the memory limit, mostly
        result = "the work ran out of memory";
        ok = false;
    }
    Envelope e{result.size(), ok ? 1u : 0u, 0};
    bool sent = WriteAll(out, &e, sizeof e) && WriteAll(out, result.data(), result.size());
    ::_exit(sent ? (ok ? 0 : kWorkFailed) : 1);
}

using Clock = std::chrono::steady_clock;

// Reads exactly `size` bytes before the deadline; false on end of file,
// an error or the deadline.
bool ReadBefore(int fd, char* into, size_t size, Clock::time_point deadline) {
    while (size > 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) return false;
        pollfd p{fd, POLLIN, 0};
        int ready = ::poll(&p, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return false;
        ssize_t n = ::read(fd, into, size);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (n <= 0) return false;
        into += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

bool RunInBoundedChild(const std::function<bool(std::string&)>& work, const ChildLimits& limits,
                       std::string& output, std::string& error) {
    const auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                             std::chrono::duration<double>(limits.seconds));
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        error = std::string("cannot make a pipe: ") + std::strerror(errno);
        return false;
    }
    const int devNull = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (devNull < 0) {
        error = std::string("cannot open /dev/null: ") + std::strerror(errno);
        ::close(fds[0]);
        ::close(fds[1]);
        return false;
    }
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        RunChild(work, limits, fds[1], devNull, parent);
    }
    ::close(fds[1]);
    ::close(devNull);
    if (pid < 0) {
        error = std::string("cannot start a child process: ") + std::strerror(errno);
        ::close(fds[0]);
        return false;
    }

    Envelope e{};
    bool received = ReadBefore(fds[0], reinterpret_cast<char*>(&e), sizeof e, deadline);
    bool tooLarge = received && e.length > limits.outputBytes;
    std::string body;
    if (received && !tooLarge) {
        body.resize(e.length);
        received = ReadBefore(fds[0], body.data(), body.size(), deadline);
    }
    ::close(fds[0]);
    // In time or not, the child goes: a finished one is only reaped, a late
    // or runaway one is killed first.
    if (!received || tooLarge) ::kill(pid, SIGKILL);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (tooLarge) {
        error = "the result is larger than " + std::to_string(limits.outputBytes) + " bytes";
        return false;
    }
    if (!received) {
        if (WIFSIGNALED(status) && WTERMSIG(status) != SIGKILL)
            error = "the work crashed (signal " + std::to_string(WTERMSIG(status)) + ")";
        else if (Clock::now() >= deadline)
            error = "the work did not finish in time";
        else
            error = "the work ended without a result";
        return false;
    }
    if (!e.succeeded) {
        error = body.empty() ? "the work failed" : body;
        return false;
    }
    output = std::move(body);
    return true;
}

}  // namespace engine
