// Memory of a window run that is resized again and again: the Playing scene
// with the autoplay player on both sides, drawn by SDL's software renderer
// into an off-screen window that takes a new random size every half second
// of game time. Each setting runs in a child process of its own (so each has
// its own peak), with the picture cache at its budget and with the budget
// lifted (every size kept for seconds, but for the old sizes the renderer
// drops at each resize), and prints the resident memory after the first
// second and the peak, and their ratio.
//
//   bench_window_memory [--minutes M] [--seed S] [--budget MB] [--screen WxH] [--in-process]
//
// (default 1 game minute at the default budget; window sizes from 320x480 up
// to the screen, 1400x1900 unless told: --screen 1920x1080 is a desktop's). --in-process runs only the
// bounded setting, in this process, so a heap profiler started on the bench
// (heaptrack) sees the game's allocations.
#include <SDL.h>
#include <spdlog/spdlog.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>
#include <random>
#include <string>

#include "app/App.h"
#include "backends/audio/Audio.h"
#include "backends/render/RenderDevice.h"
#include "backends/render/SdlRenderer.h"
#include "backends/render/WindowEvents.h"
#include "engine/Engine.h"
#include "engine/ui/EventSystem.h"

namespace {

// A /proc/self/status field in kB ("VmRSS", "VmHWM").
long StatusKb(const char* field) {
    std::ifstream in("/proc/self/status");
    for (std::string line; std::getline(in, line);)
        if (line.compare(0, std::strlen(field), field) == 0 && line[std::strlen(field)] == ':')
            return std::strtol(line.c_str() + std::strlen(field) + 1, nullptr, 10);
    return -1;
}

struct Result {
    long startKb = -1, peakKb = -1, frames = 0, resizes = 0;
    long made = 0;  // pictures made (cache misses), all frames
    size_t cacheBytes = 0;
    size_t mostDrawnBytes = 0;  // the largest set of pictures one frame drew
};

// One run in this process; 0 on success.
struct Screen {
    int width = 1400, height = 1900;
};

int RunOnce(size_t budget, double minutes, unsigned seed, Screen screen, Result& r) {
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    engine::WindowSettings settings;
    settings.vsync = false;
    std::string error;
    auto device = engine::RenderDevice::OpenWindow(settings, &error);
    if (!device) {
        std::fprintf(stderr, "cannot open the off-screen window: %s\n", error.c_str());
        return 1;
    }
    engine::Engine eng;
    auto renderer = std::make_unique<engine::SdlRenderer>(device);
    renderer->SetPictureCacheBudget(budget);
    engine::SdlRenderer* raw = renderer.get();
    eng.SetRenderer(std::move(renderer));
    app::AppOptions o;
    o.scene = "Playing";
    o.mode = "FreeStyle";
    o.opponent = "local";
    o.demo = true;
    o.seed = seed;
    engine::EventSystem& es = app::PrepareEngine(eng, o);
    es.SetScreenSize(settings.width, settings.height);

    std::mt19937 random(seed);
    std::uniform_int_distribution<int> width(320, screen.width), height(480, screen.height);
    const long frames = static_cast<long>(minutes * 60 * 60);
    for (long f = 0; f < frames && !eng.QuitRequested(); ++f) {
        if (f > 0 && f % 30 == 0) {
            SDL_SetWindowSize(device->Window(), width(random), height(random));
            ++r.resizes;
        }
        int w = 0, h = 0;
        SDL_GetWindowSize(device->Window(), &w, &h);
        if (!engine::PumpWindowEvents(es, h)) break;
        eng.Frame(1.0 / 60.0);
        r.made += raw->LastStats().texturesMade;
        r.mostDrawnBytes = std::max(r.mostDrawnBytes, raw->LastStats().drawnBytes);
        if (f == 60) r.startKb = StatusKb("VmRSS");
        r.frames = f + 1;
    }
    r.peakKb = StatusKb("VmHWM");
    r.cacheBytes = raw->PictureCacheBytes();
    return 0;
}

// Runs one setting in a child; the child writes its result down a pipe.
bool RunInChild(size_t budget, double minutes, unsigned seed, Screen screen, Result& r) {
    int fds[2];
    if (pipe(fds) != 0) return false;
    pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        Result mine;
        int rc = RunOnce(budget, minutes, seed, screen, mine);
        if (write(fds[1], &mine, sizeof mine) != static_cast<ssize_t>(sizeof mine)) rc = 1;
        _exit(rc);
    }
    close(fds[1]);
    bool ok = read(fds[0], &r, sizeof r) == static_cast<ssize_t>(sizeof r);
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return ok && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    double minutes = 1;
    unsigned seed = 7;
    bool inProcess = false;
    size_t budget = engine::kDefaultPictureCacheBytes;
    Screen screen;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--screen") == 0 && i + 1 < argc &&
            (std::sscanf(argv[++i], "%dx%d", &screen.width, &screen.height) != 2 || screen.width < 320 ||
             screen.height < 480)) {
            std::fprintf(stderr, "--screen takes WxH, at least 320x480\n");
            return 2;
        }
        if (std::strcmp(argv[i], "--in-process") == 0) inProcess = true;
        if (std::strcmp(argv[i], "--budget") == 0 && i + 1 < argc)
            budget = static_cast<size_t>(std::atof(argv[++i]) * (1 << 20));
        if (std::strcmp(argv[i], "--minutes") == 0 && i + 1 < argc) minutes = std::atof(argv[++i]);
        if (std::strcmp(argv[i], "--seed") == 0 && i + 1 < argc)
            seed = static_cast<unsigned>(std::atoi(argv[++i]));
    }
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    engine::AudioDevice::SetEnabled(false);
    spdlog::set_level(spdlog::level::warn);

    auto show = [](const char* name, const Result& r) {
        std::printf(
            "%-28s %6ld frames %4ld resizes  start %6.1f MB  peak %6.1f MB  cache at end %6.1f MB"
            "  pictures made %6ld  most drawn in a frame %5.1f MB\n",
            name, r.frames, r.resizes, r.startKb / 1024.0, r.peakKb / 1024.0,
            static_cast<double>(r.cacheBytes) / (1 << 20), r.made,
            static_cast<double>(r.mostDrawnBytes) / (1 << 20));
    };
    Result bounded, unbounded;
    if (inProcess) {
        if (RunOnce(budget, minutes, seed, screen, bounded) != 0) return 1;
        show("cache bounded, in process", bounded);
        return 0;
    }
    if (!RunInChild(budget, minutes, seed, screen, bounded) ||
        !RunInChild(std::numeric_limits<size_t>::max(), minutes, seed, screen, unbounded)) {
        std::fprintf(stderr, "a run failed\n");
        return 1;
    }
    std::printf("window run, software renderer, %.1f game minute(s), a new size up to %dx%d every 0.5 s\n",
                minutes, screen.width, screen.height);
    char boundedName[40];
    std::snprintf(boundedName, sizeof boundedName, "cache bounded (%.0f MB)",
                  static_cast<double>(budget) / (1 << 20));
    show(boundedName, bounded);
    show("cache unbounded", unbounded);
    if (bounded.peakKb > 0 && bounded.made > 0) {
        std::printf("peak memory, unbounded / bounded: %.2f\n",
                    static_cast<double>(unbounded.peakKb) / static_cast<double>(bounded.peakKb));
        std::printf("pictures made, unbounded / bounded: %.2f (1 = the budget costs no extra drawing)\n",
                    static_cast<double>(unbounded.made) / static_cast<double>(bounded.made));
    }
    return 0;
}
