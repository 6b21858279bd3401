/*
 * Fetches web addresses with HTTP GET on one background thread, so callers wait on neither sockets
 * nor name look-ups. Get refuses a bad address at once; otherwise it queues a job under the mutex
 * and wakes the worker. The worker loop in Run takes the queue, drives the transfers through one
 * libcurl multi handle, and turns an ended, cancelled or abandoned transfer into a result. The
 * caller and the worker share the request object: its done flag is stored after the result is
 * written, so a reader must see the flag first.
 */
#include "backends/os/WebClient.h"

#include <arpa/inet.h>
#include <curl/curl.h>
#include <netinet/in.h>
#include <spdlog/spdlog.h>
#include <sys/socket.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>

#include "backends/lazy/LazyLibrary.h"
#include "backends/os/AppServices.h"

namespace engine {

namespace {

// How often the worker looks at cancelled requests while it waits on sockets.
constexpr int kWorkerPollMs = 100;
// The lowest HTTP status there is (1xx); below it no status line was read.
constexpr long kFirstStatus = 100;
// Given to libcurl for redirects as well, because RefusalOf sees just the address the caller
// passed in.
constexpr const char* kAllowedProtocols = "http,https";
// Loopback never goes through a proxy, whatever the environment says.
constexpr const char* kLoopbackNoProxy = "localhost,127.0.0.1,::1";

// Shared by all clients in the process and atomic because callers and the workers both read it:
// RefusalOf in Get, then Run when it sets a transfer up.
std::atomic<bool> g_loopbackOnly{false};

bool IsLoopbackHost(std::string host) {
    std::transform(host.begin(), host.end(), host.begin(), [](unsigned char c) { return std::tolower(c); });
    if (host.size() > 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
    if (host == "localhost" || host == "::1") return true;
    in_addr v4{};
    return inet_pton(AF_INET, host.c_str(), &v4) == 1 && (ntohl(v4.s_addr) >> 24) == 127;
}

// Checks an address before anything is sent: empty when it may be fetched.
std::string RefusalOf(const std::string& url) {
    CURLU* u = curl_url();
    if (!u) return "out of memory";
    std::string refusal;
    if (curl_url_set(u, CURLUPART_URL, url.c_str(), 0) != CURLUE_OK) {
        refusal = "not a web address";
    } else {
        // Both start null and are tested before use, so a part libcurl cannot supply ends in a
        // refusal rather than a null read. They are libcurl's allocations, separate from the
        // handle, and need curl_free.
        char* scheme = nullptr;
        char* host = nullptr;
        curl_url_get(u, CURLUPART_SCHEME, &scheme, 0);
        curl_url_get(u, CURLUPART_HOST, &host, 0);
        const std::string s = scheme ? scheme : "";
        if (s != "http" && s != "https")
            refusal = "only http and https addresses are fetched";
        else if (!host || !*host)
            refusal = "the address names no host";
        else if (g_loopbackOnly.load() && !IsLoopbackHost(host))
            refusal = "only loopback addresses are fetched in this run";
        curl_free(scheme);
        curl_free(host);
    }
    curl_url_cleanup(u);
    return refusal;
}

std::string NoProxyList() {
    for (const char* var : {"NO_PROXY", "no_proxy"})
        if (const char* v = std::getenv(var); v && *v) return std::string(v) + "," + kLoopbackNoProxy;
    return kLoopbackNoProxy;
}

// In loopback-only runs a redirect must not leave the machine either.
curl_socket_t OpenLoopbackOnly(void*, curlsocktype, curl_sockaddr* addr) {
    // libcurl passes the resolved address here before it connects, so this also catches a
    // redirect, or a name that looks local but resolves elsewhere. An address family other than
    // the two below stays refused.
    bool loopback = false;
    if (addr->family == AF_INET) {
        const auto* in = reinterpret_cast<const sockaddr_in*>(&addr->addr);
        loopback = (ntohl(in->sin_addr.s_addr) >> 24) == 127;
    } else if (addr->family == AF_INET6) {
        const auto* in6 = reinterpret_cast<const sockaddr_in6*>(&addr->addr);
        loopback = IN6_IS_ADDR_LOOPBACK(&in6->sin6_addr);
    }
    if (!loopback) return CURL_SOCKET_BAD;
    return ::socket(addr->family, addr->socktype, addr->protocol);
}

// False when libcurl is not there or cannot start: every request then fails.
bool GlobalInitOnce() {
    // The static runs this once, even with several threads, and remembers a failure. The library
    // must be loaded before curl_global_init is called, hence the order around &&.
    static const bool ok = LazyLibrary::Curl().Load() && curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    if (!ok) spdlog::error("web: libcurl could not start; every request will fail");
    return ok;
}

}  // namespace

// The worker's side of one request. libcurl holds raw pointers to the job and its error buffer, so
// it lives on the heap and must not move while its handle is in use. Sharing ownership of the
// request keeps the result valid if the caller lets go first.
struct WebClient::Job {
    WebRequestPtr request;
    WebSettings settings;
    CURL* easy = nullptr;
    size_t received = 0;
    bool overCap = false;
    char errorText[CURL_ERROR_SIZE] = {};
    std::string noProxy;

    static size_t Write(char* data, size_t size, size_t count, void* user) {
        auto* job = static_cast<Job*>(user);
        const size_t n = size * count;
        // A reply of exactly the cap passes. With a cap of 4194304 and 4190000 bytes received, a
        // chunk of 16384 would make 4206384, so the whole chunk is refused. Bytes count even when
        // the body is not kept.
        if (job->received + n > job->settings.maxBodyBytes) {
            job->overCap = true;
            return 0;  // curl stops the transfer with a write error
        }
        job->received += n;
        if (job->request->m_keepBody) job->request->m_result.body.append(data, n);
        return n;
    }

    ~Job() {
        // Null while the job is still queued. A handle that was added to the multi handle must be
        // removed from it before the job is destroyed.
        if (easy) curl_easy_cleanup(easy);
    }
};

WebClient::WebClient(WebSettings settings) : m_settings(settings) {
    if (!GlobalInitOnce()) return;
    m_multi = curl_multi_init();
    if (!m_multi) {
        spdlog::error("web: no request pool; every request will fail");
        return;
    }
    // Started last, once the multi handle exists. After an early return above there is no thread
    // and m_multi stays null, which is what Get tests.
    m_worker = std::thread([this] { Run(); });
}

WebClient::~WebClient() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Set under the mutex so that a concurrent Get either queued its job before this, and Run
        // finishes it while closing, or sees the flag and refuses. The join must come before the
        // cleanup, as the worker uses the multi handle until it returns.
        m_stop = true;
    }
    if (m_multi) curl_multi_wakeup(static_cast<CURLM*>(m_multi));
    if (m_worker.joinable()) m_worker.join();
    if (m_multi) curl_multi_cleanup(static_cast<CURLM*>(m_multi));
}

WebClient& WebClient::Shared() {
    static WebClient client;
    return client;
}

void WebClient::SetLoopbackOnly(bool on) {
    g_loopbackOnly.store(on);
}

bool WebClient::LoopbackOnly() {
    return g_loopbackOnly.load();
}

void WebClient::SetSettings(const WebSettings& settings) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_settings = settings;
}

WebRequestPtr WebClient::Get(const std::string& url, bool keepBody) {
    auto request = std::make_shared<WebRequest>();
    request->m_url = url;
    request->m_keepBody = keepBody;
    // Without a multi handle the address is not checked, and the empty refusal selects the general
    // message. Requests that end here were never counted in flight.
    if (std::string refusal = m_multi ? RefusalOf(url) : std::string(); !refusal.empty() || !m_multi) {
        request->m_result.error = refusal.empty() ? "the web client did not start" : refusal;
        request->m_done.store(true, std::memory_order_release);
        return request;
    }
    auto job = std::make_unique<Job>();
    job->request = request;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        job->settings = m_settings;
        if (m_stop) {
            request->m_result.error = "the web client is closed";
            request->m_done.store(true, std::memory_order_release);
            return request;
        }
        m_queued.push_back(std::move(job));
        // Counted under the same lock as the push: the worker needs that lock to take the job, so
        // it cannot finish it and lower the count before it was raised.
        m_inFlight.fetch_add(1, std::memory_order_acq_rel);
    }
    curl_multi_wakeup(static_cast<CURLM*>(m_multi));
    return request;
}

bool WebClient::WaitIdle(double maxSeconds) {
    std::unique_lock<std::mutex> lock(m_mutex);
    // The wait releases the mutex, which FinishRequest needs to lower the count. An idle client
    // returns true at once, even with a limit of 0.
    return m_idle.wait_for(lock, std::chrono::duration<double>(maxSeconds),
                           [this] { return InFlight() == 0; });
}

// Call once per queued job and without holding m_mutex, which is locked below. The body is taken
// from the request because Write gathered it there; an error discards it. The count drops after
// m_done is set, so once WaitIdle reports idle the counted requests are also done.
void WebClient::FinishRequest(WebRequest& request, WebResult result) {
    result.body = std::move(request.m_result.body);
    if (!result.error.empty()) result.body.clear();
    request.m_result = std::move(result);
    request.m_done.store(true, std::memory_order_release);
    std::lock_guard<std::mutex> lock(m_mutex);
    m_inFlight.fetch_sub(1, std::memory_order_acq_rel);
    m_idle.notify_all();
}

void WebClient::Finish(Job& job, int curlCode) {
    WebResult result;
    long status = 0;
    curl_easy_getinfo(job.easy, CURLINFO_RESPONSE_CODE, &status);
    result.status = status;
    const auto code = static_cast<CURLcode>(curlCode);
    // Tested first, because a transfer stopped by Write comes back as a plain write error that
    // would hide the real cause. The second code is libcurl refusing a reply whose announced
    // length is already past the cap.
    if (job.overCap || code == CURLE_FILESIZE_EXCEEDED) {
        result.error = "the reply is larger than " + std::to_string(job.settings.maxBodyBytes) + " bytes";
    } else if (code != CURLE_OK) {
        result.error = curl_easy_strerror(code);
        if (job.errorText[0]) result.error += std::string(": ") + job.errorText;
    } else if (status >= 400) {
        // To libcurl a 404 is a successful transfer. Here it becomes the error "HTTP 404", with
        // the status kept and the body dropped.
        result.error = "HTTP " + std::to_string(status);
    } else if (status < kFirstStatus) {
        // A reply whose status line libcurl could not read ("HTTP/20 OK")
        // says nothing of the request: not an answer.
        result.error = "the reply has no HTTP status";
    }
    FinishRequest(*job.request, std::move(result));
}

void WebClient::Run() {
    auto* multi = static_cast<CURLM*>(m_multi);
    std::vector<std::unique_ptr<Job>> active;
    for (;;) {
        std::vector<std::unique_ptr<Job>> incoming;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_stop) break;
            // The swap keeps the lock short, so Get is not held up while the handles are set up
            // below. From here on the jobs belong to this thread alone.
            incoming.swap(m_queued);
        }
        for (auto& job : incoming) {
            job->easy = curl_easy_init();
            if (!job->easy) {
                FinishRequest(*job->request, WebResult{"out of memory", 0, {}});
                continue;
            }
            const WebSettings& s = job->settings;
            CURL* e = job->easy;
            job->noProxy = NoProxyList();
            curl_easy_setopt(e, CURLOPT_URL, job->request->m_url.c_str());
            curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, kAllowedProtocols);
            curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, kAllowedProtocols);
            curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
            curl_easy_setopt(e, CURLOPT_MAXREDIRS, s.maxRedirects);
            curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(s.connectTimeoutSeconds * 1000));
            // Seconds become whole milliseconds, so 10.0 gives 10000. Keep the setting at 0.001 or
            // more: it would otherwise truncate to 0, which libcurl takes as no time limit.
            curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, static_cast<long>(s.totalTimeoutSeconds * 1000));
            // Stops a reply early when its length is announced; Job::Write counts the bytes of one
            // that announces none.
            curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(s.maxBodyBytes));
            curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
            curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
            // Keeps libcurl from using signals for time-outs, which is needed in a program with
            // several threads.
            curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
            // A request dropped while its host name is still being looked up
            // leaves the look-up to end on its own instead of waiting for it:
            // otherwise a cancel, or closing the game, waits out a slow DNS
            // server (seconds) in curl_multi_remove_handle.
            curl_easy_setopt(e, CURLOPT_QUICK_EXIT, 1L);
            curl_easy_setopt(e, CURLOPT_NOPROXY, job->noProxy.c_str());
            curl_easy_setopt(e, CURLOPT_USERAGENT,
                             (AppServices::ProductName() + "/" + AppServices::Version()).c_str());
            curl_easy_setopt(e, CURLOPT_ERRORBUFFER, job->errorText);
            curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Job::Write);
            curl_easy_setopt(e, CURLOPT_WRITEDATA, job.get());
            // The way back from a finished handle to its job in the message loop below.
            curl_easy_setopt(e, CURLOPT_PRIVATE, job.get());
            if (g_loopbackOnly.load()) curl_easy_setopt(e, CURLOPT_OPENSOCKETFUNCTION, &OpenLoopbackOnly);
            curl_multi_add_handle(multi, e);
            active.push_back(std::move(job));
        }

        int running = 0;
        curl_multi_perform(multi, &running);
        int left = 0;
        while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
            if (msg->msg != CURLMSG_DONE) continue;
            Job* job = nullptr;
            curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &job);
            // Copied first, because the message is no longer valid once its handle is removed.
            // Erasing the job comes last, as that frees the handle Finish still reads the status
            // from.
            const CURLcode code = msg->data.result;
            curl_multi_remove_handle(multi, msg->easy_handle);
            Finish(*job, code);
            std::erase_if(active, [job](const std::unique_ptr<Job>& j) { return j.get() == job; });
        }
        // A cancelled request is dropped now rather than at its time limit.
        std::erase_if(active, [&](std::unique_ptr<Job>& job) {
            // Jobs that completed in this round have already left the list, so none is finished
            // twice. A cancel that comes during the poll is noticed on the next pass, at most
            // about 100 ms later.
            if (!job->request->m_cancelled.load(std::memory_order_relaxed)) return false;
            curl_multi_remove_handle(multi, job->easy);
            FinishRequest(*job->request, WebResult{"cancelled", 0, {}});
            return true;
        });
        curl_multi_poll(multi, nullptr, 0, kWorkerPollMs, nullptr);
    }

    // Closing: everything still queued or running finishes with an error.
    std::vector<std::unique_ptr<Job>> queued;
    {
        // With m_stop set, Get adds nothing more, so this takes the last of the queue. The lock
        // ends with the block because FinishRequest takes it again.
        std::lock_guard<std::mutex> lock(m_mutex);
        queued.swap(m_queued);
    }
    for (auto& job : active) {
        curl_multi_remove_handle(multi, job->easy);
        FinishRequest(*job->request, WebResult{"the web client is closed", 0, {}});
    }
    for (auto& job : queued) FinishRequest(*job->request, WebResult{"the web client is closed", 0, {}});
}

}  // namespace engine
