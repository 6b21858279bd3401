/*
 * Runs a command in a child process and takes the first line it prints as the name of a GL driver.
 * Start opens a pipe and spawns the child, Finish reads until the output ends or time runs out,
 * and Reap closes the pipe and collects the child; RunChild is the other side. A positive m_pid
 * means a child is still to be reaped, so Start refuses to run again until Finish is done.
 */
#include "backends/render/GlProbe.h"

#include <SDL.h>
#include <SDL_opengl.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>

extern char** environ;

namespace engine {

namespace {
std::atomic<bool> g_enabled{false};
constexpr int kProbeWindowSide = 16;
}  // namespace

void GlProbe::Enable() {
    g_enabled = true;
}

bool GlProbe::Enabled() {
    return g_enabled;
}

int GlProbe::RunChild() {
    std::string name;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {
        SDL_Window* window =
            SDL_CreateWindow("probe", 0, 0, kProbeWindowSide, kProbeWindowSide, SDL_WINDOW_HIDDEN);
        SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED) : nullptr;
        SDL_RendererInfo info;
        // SDL names its GL renderers opengl, opengles and opengles2, so six characters cover them;
        // another backend leaves the name empty.
        if (renderer && SDL_GetRendererInfo(renderer, &info) == 0 &&
            std::strncmp(info.name, "opengl", 6) == 0) {
            using GetString = const GLubyte*(APIENTRY*)(GLenum);
            auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
            const GLubyte* text = getString && SDL_GL_GetCurrentContext() ? getString(GL_RENDERER) : nullptr;
            if (text) name = reinterpret_cast<const char*>(text);
        }
    }
    std::printf("%s\n", name.c_str());
    // _exit does not flush stdio, and output to a pipe sits in a buffer, so without this the
    // answer would be lost.
    std::fflush(stdout);
    // Nothing of ours to tear down, and the GL driver's own teardown is what
    // this process exists to spare the game: leave at once.
    _exit(0);
}

bool GlProbe::Start() {
    char self[4096];
    // readlink adds no terminator, so a byte is kept free for it.
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return false;
    self[n] = '\0';
    return Start({self, kArgument});
}

bool GlProbe::Start(const std::vector<std::string>& args) {
    if (m_pid > 0 || args.empty()) return false;
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return false;
    // argv points into these strings, so copy must stay unchanged until the spawn.
    std::vector<std::string> copy = args;
    std::vector<char*> argv;
    for (auto& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int rc = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    // The parent's write end is closed next, whether or not the spawn worked: while it stayed
    // open, Finish would not see the end of the output.
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    if (rc != 0) {
        ::close(fds[0]);
        return false;
    }
    m_pid = pid;
    m_out = fds[0];
    return true;
}

bool GlProbe::Finish(std::string& glRenderer, double timeoutSeconds) {
    glRenderer.clear();
    if (m_pid <= 0) return false;
    using Clock = std::chrono::steady_clock;
    // Fixed once, so interrupted or partial reads do not extend the wait.
    const auto deadline = Clock::now() + std::chrono::duration<double>(timeoutSeconds);
    std::string out;
    bool ended = false;  // the child closed its output
    while (!ended) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) break;
        pollfd p{m_out, POLLIN, 0};
        const int ready = ::poll(&p, 1, static_cast<int>(left));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) break;
        char buffer[512];
        const ssize_t n = ::read(m_out, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ended = true;
        } else {
            out.append(buffer, static_cast<size_t>(n));
        }
    }
    if (!ended) {
        Reap(true);
        return false;
    }
    Reap(false);
    if (!m_exitedCleanly) return false;
    // An empty line is still an answer: a lone newline gives true with an empty name, while output
    // without a newline gives false.
    const size_t end = out.find('\n');
    if (end == std::string::npos) return false;  // no whole answer
    glRenderer = out.substr(0, end);
    return true;
}

void GlProbe::Reap(bool kill) {
    if (m_out >= 0) ::close(m_out);
    m_out = -1;
    if (m_pid <= 0) return;
    if (kill) ::kill(m_pid, SIGKILL);
    int status = 0;
    pid_t r;
    do {
        r = ::waitpid(m_pid, &status, 0);
    } while (r < 0 && errno == EINTR);
    // A child killed here does not count as clean, whatever its status.
    m_exitedCleanly = !kill && r == m_pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    m_pid = -1;
}

GlProbe::~GlProbe() {
    // After Finish both m_pid and m_out are -1, and this does nothing.
    Reap(true);
}

}  // namespace engine
