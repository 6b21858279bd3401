#pragma once
// The game's one web client: GET requests over libcurl, run on a background
// thread so a slow or silent server never stalls a frame. The main thread only
// hands a request over (Get) and later reads its finished result; a sequence
// waits for it with
//
//     auto request = web.Get(url);
//     while (!request->Done()) co_await engine::NextFrame();
//     if (request->Result().error.empty()) { ... }
//
// Every request is bounded: a connect and a total time limit, a cap on the
// body, http and https only (redirects included), a few redirects at most,
// TLS certificates and host names verified. A request past any bound finishes
// with an error text; it never hangs and never grows without limit.
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace engine {

struct WebSettings {
    double connectTimeoutSeconds = 5.0;
    double totalTimeoutSeconds = 10.0;  // connect, redirects and body together
    size_t maxBodyBytes = 4u << 20;     // a larger reply is an error, not a truncated body
    long maxRedirects = 3;
};

struct WebResult {
    std::string error;  // empty on success
    long status = 0;    // the last response's HTTP status; 0 when none arrived
    std::string body;   // empty when the request was made without keeping it
};

class WebRequest {
public:
    const std::string& Url() const { return m_url; }
    // True once the result is final; read it only then (main thread).
    bool Done() const { return m_done.load(std::memory_order_acquire); }
    const WebResult& Result() const { return m_result; }
    // Asks the client to drop the request; it then finishes with an error.
    void Cancel() { m_cancelled.store(true, std::memory_order_relaxed); }

private:
    friend class WebClient;
    std::string m_url;
    bool m_keepBody = true;
    WebResult m_result;  // written by the worker before m_done, then never again
    std::atomic<bool> m_done{false};
    std::atomic<bool> m_cancelled{false};
};
using WebRequestPtr = std::shared_ptr<WebRequest>;

class WebClient {
public:
    explicit WebClient(WebSettings settings = {});
    ~WebClient();  // drops what is still running; those requests finish with an error
    WebClient(const WebClient&) = delete;
    WebClient& operator=(const WebClient&) = delete;

    // The client the game's components use unless they are given another.
    static WebClient& Shared();

    // Starts a GET. Addresses that are not http or https, or that do not
    // parse, finish at once with an error and send nothing. Without keepBody
    // the reply's bytes are counted against the cap and thrown away.
    WebRequestPtr Get(const std::string& url, bool keepBody = true);

    const WebSettings& Settings() const { return m_settings; }
    // Applies to requests started after the call.
    void SetSettings(const WebSettings& settings);

    // Requests handed over and not yet finished.
    int InFlight() const { return m_inFlight.load(std::memory_order_acquire); }
    // Blocks until nothing is in flight or the wall-clock limit passes; true
    // when idle. For shutdown and for tests that step frames in lock step
    // with the server.
    bool WaitIdle(double maxSeconds);

    // When on, only loopback hosts are fetched; every other address finishes
    // at once with an error. The test runs and headless harness runs switch it
    // on so they can never reach past the machine.
    static void SetLoopbackOnly(bool on);
    static bool LoopbackOnly();

private:
    struct Job;
    void Run();
    void Finish(Job& job, int curlCode);
    void FinishRequest(WebRequest& request, WebResult result);

    WebSettings m_settings;
    mutable std::mutex m_mutex;
    std::condition_variable m_idle;
    std::vector<std::unique_ptr<Job>> m_queued;  // handed over, not yet on the worker
    std::atomic<int> m_inFlight{0};
    bool m_stop = false;
    void* m_multi = nullptr;  // CURLM*, used by the worker (and wakeup from any thread)
    std::thread m_worker;
};

}  // namespace engine
