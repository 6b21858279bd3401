// What the connectivity probe costs the main thread. Frames run at 60 per
// second of real time for the probe's start wait and a few cycles, against a
// loopback server that answers and against one that never does; the main
// thread's CPU time is measured with CLOCK_THREAD_CPUTIME_ID and compared with
// the same frames without the probe, and with the bare library doing the same
// GET on the calling thread (curl_easy_perform), which is what the probe
// avoids. Prints one line per figure; no assertion (figures vary by machine).
#include <curl/curl.h>
#include <httplib.h>
#include <time.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "backends/os/WebClient.h"
#include "engine/Engine.h"
#include "services/NetworkCheck.h"
#include "support/LoopbackServer.h"

namespace {

constexpr int kCycles = 4;
constexpr double kFrame = 1.0 / 60.0;
constexpr double kRunSeconds = 2.0 + 2.0 * kCycles;

double ThreadCpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + ts.tv_nsec * 1e-9;
}

struct Run {
    double cpuSeconds = 0;
    double worstFrameCpu = 0;
    int requests = 0;
};

// Frames paced at 60 Hz of wall time, so the probe's waits and the server's
// replies interleave as in the game.
Run RunFrames(const std::string* baseURL, engine::WebClient& client) {
    engine::Engine eng;
    eng.BeginBuild();
    engine::Object* o = eng.CreateObject("GS");
    NetworkCheck* probe = nullptr;
    if (baseURL) {
        probe = o->AddComponent<NetworkCheck>();
        probe->BaseURL = *baseURL;
        probe->web = &client;
        probe->reachability = [] { return true; };
    }
    eng.EndBuild();
    Run run;
    const auto start = std::chrono::steady_clock::now();
    const int frames = static_cast<int>(kRunSeconds / kFrame) + 1;
    for (int i = 0; i < frames; ++i) {
        const double before = ThreadCpuSeconds();
        eng.Frame(kFrame);
        const double cost = ThreadCpuSeconds() - before;
        run.cpuSeconds += cost;
        run.worstFrameCpu = std::max(run.worstFrameCpu, cost);
        std::this_thread::sleep_until(start + std::chrono::duration<double>((i + 1) * kFrame));
    }
    return run;
}

double BareGetCpu(const std::string& url, double* wall) {
    CURL* e = curl_easy_init();
    curl_easy_setopt(e, CURLOPT_URL, url.c_str());
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, 2000L);
    curl_easy_setopt(e, CURLOPT_NOPROXY, "*");
    curl_easy_setopt(
        e, CURLOPT_WRITEFUNCTION, +[](char*, size_t s, size_t n, void*) { return s * n; });
    const auto w0 = std::chrono::steady_clock::now();
    const double c0 = ThreadCpuSeconds();
    curl_easy_perform(e);
    const double cpu = ThreadCpuSeconds() - c0;
    *wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - w0).count();
    curl_easy_cleanup(e);
    return cpu;
}

}  // namespace

int main() {
    engine::WebClient::SetLoopbackOnly(true);
    testsupport::LoopbackServer server;
    int hits = 0;
    server.Route("/check", [&](const httplib::Request&, httplib::Response& res) {
        ++hits;
        res.set_content("pong", "text/plain");
    });
    server.Start();
    testsupport::LoopbackSocket silent(true);
    engine::WebClient client;

    const Run bare = RunFrames(nullptr, client);
    const std::string answering = server.Url("/");
    const Run online = RunFrames(&answering, client);
    const std::string quiet = silent.Url("/");
    const Run offline = RunFrames(&quiet, client);

    double wallAnswer = 0, wallSilent = 0;
    double bareAnswerCpu = 0;
    for (int i = 0; i < 20; ++i) bareAnswerCpu += BareGetCpu(server.Url("/check"), &wallAnswer) / 20;
    const double bareSilentCpu = BareGetCpu(silent.Url("/check"), &wallSilent);

    const double perCycleOnline = (online.cpuSeconds - bare.cpuSeconds) / kCycles;
    const double perCycleSilent = (offline.cpuSeconds - bare.cpuSeconds) / kCycles;
    std::printf("frames without the probe: %.3f ms main-thread CPU over %.0f s\n", bare.cpuSeconds * 1e3,
                kRunSeconds);
    std::printf(
        "probe, server answering: %.1f us main-thread CPU per cycle (%d replies), worst frame %.1f us\n",
        perCycleOnline * 1e6, hits, online.worstFrameCpu * 1e6);
    std::printf("probe, server silent:    %.1f us main-thread CPU per cycle, worst frame %.1f us\n",
                perCycleSilent * 1e6, offline.worstFrameCpu * 1e6);
    std::printf("bare curl_easy_perform on the calling thread, answering: %.1f us CPU, %.2f ms blocked\n",
                bareAnswerCpu * 1e6, wallAnswer * 1e3);
    std::printf(
        "bare curl_easy_perform on the calling thread, silent: %.1f us CPU, %.0f ms blocked (its time "
        "limit)\n",
        bareSilentCpu * 1e6, wallSilent * 1e3);
    if (bareAnswerCpu > 0)
        std::printf("ratio probe/bare main-thread CPU per request (answering): %.2f\n",
                    perCycleOnline / bareAnswerCpu);
    return 0;
}
