// The web client against real servers on the loopback interface: replies,
// error statuses, refused and silent ports, the body cap, redirects and the
// addresses it must refuse without sending anything; and against a name
// look-up that does not come back (a slow DNS server), which neither a cancel
// nor closing the client may wait for.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <netdb.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string_view>
#include <thread>

#include "backends/os/WebClient.h"
#include "support/LoopbackServer.h"

// Look-ups of names under .held.invalid wait here until the test lets them go,
// then fail; they never reach a DNS server. Every other name goes to the C
// library. libcurl's resolver threads call getaddrinfo through the symbol table,
// so this definition (exported from the test binary, see CMakeLists.txt) is
// the one they reach.
namespace heldlookup {
std::mutex mutex;
std::condition_variable changed;
int waiting = 0;  // look-ups being held
bool released = false;
bool finished = false;  // the test is over: its watchdog stands down

constexpr std::string_view kSuffix = ".held.invalid";

bool Held(const char* node) {
    const std::string_view name = node ? node : "";
    return name.size() > kSuffix.size() && name.substr(name.size() - kSuffix.size()) == kSuffix;
}

// Lets every held look-up (and later ones) go, and waits until none is left inside.
void ReleaseAll() {
    std::unique_lock<std::mutex> lock(mutex);
    released = true;
    changed.notify_all();
    changed.wait(lock, [] { return waiting == 0; });
}

// Waits (bounded) until `n` look-ups are held.
bool WaitHeld(int n) {
    std::unique_lock<std::mutex> lock(mutex);
    return changed.wait_for(lock, std::chrono::seconds(30), [n] { return waiting >= n; });
}
}  // namespace heldlookup

extern "C" int getaddrinfo(const char* node, const char* service, const addrinfo* hints, addrinfo** res) {
    if (heldlookup::Held(node)) {
        std::unique_lock<std::mutex> lock(heldlookup::mutex);
        ++heldlookup::waiting;
        heldlookup::changed.notify_all();
        heldlookup::changed.wait(lock, [] { return heldlookup::released; });
        --heldlookup::waiting;
        heldlookup::changed.notify_all();
        return EAI_NONAME;
    }
    using Lookup = int (*)(const char*, const char*, const addrinfo*, addrinfo**);
    static const auto real = reinterpret_cast<Lookup>(dlsym(RTLD_NEXT, "getaddrinfo"));
    return real ? real(node, service, hints, res) : EAI_SYSTEM;
}

namespace {

using engine::WebClient;
using engine::WebRequestPtr;
using engine::WebSettings;
using testsupport::LoopbackServer;
using testsupport::LoopbackSocket;

constexpr size_t kCap = 1024;

// Limits generous enough for a loaded machine, so only a silent server or a
// loop reaches them...
WebSettings TestSettings() {
    WebSettings s;
    s.connectTimeoutSeconds = 10;
    s.totalTimeoutSeconds = 20;
    s.maxBodyBytes = kCap;
    s.maxRedirects = 3;
    return s;
}

// ...and a short one for the server that never answers.
WebSettings ShortLimit() {
    WebSettings s = TestSettings();
    s.totalTimeoutSeconds = 0.5;
    return s;
}

// Waits (wall clock, bounded so a broken client fails instead of hanging).
bool WaitDone(const WebRequestPtr& r) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!r->Done() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    return r->Done();
}

class WebClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        server.Route("/hello", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("hello", "text/plain");
        });
        server.Route("/big", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(std::string(kCap * 4, 'x'), "text/plain");
        });
        // No length announced: the cap must hold while the body streams in.
        server.Route("/big-chunked", [](const httplib::Request&, httplib::Response& res) {
            res.set_chunked_content_provider("text/plain", [](size_t, httplib::DataSink& sink) {
                const std::string chunk(kCap / 2, 'y');
                for (int i = 0; i < 8; ++i)
                    if (!sink.write(chunk.data(), chunk.size())) return false;
                sink.done();
                return true;
            });
        });
        server.Route("/loop",
                     [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/loop"); });
        server.Route("/hop",
                     [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/hello"); });
        server.Route("/to-file", [](const httplib::Request&, httplib::Response& res) {
            res.set_redirect("file:///etc/passwd");
        });
        server.Start();
    }

    LoopbackServer server;
    WebClient client{TestSettings()};
    WebClient impatient{ShortLimit()};
};

TEST_F(WebClientTest, RepliesAndFailuresFinishWithTheirResult) {
    LoopbackSocket refused(false);
    LoopbackSocket silent(true);
    struct Case {
        const char* what;
        std::function<std::string()> url;
        const char* errorHas;  // nullptr: success
        long status;
        const char* body;
        bool shortLimit = false;
    };
    const Case cases[] = {
        {"success", [&] { return server.Url("/hello"); }, nullptr, 200, "hello"},
        {"redirect within the limit", [&] { return server.Url("/hop"); }, nullptr, 200, "hello"},
        {"404", [&] { return server.Url("/missing"); }, "HTTP 404", 404, ""},
        {"refused connection", [&] { return refused.Url("/"); }, "", 0, ""},
        {"server that never answers", [&] { return silent.Url("/"); }, "Timeout", 0, "", true},
        {"body over the cap", [&] { return server.Url("/big"); }, "larger than 1024 bytes", 200, ""},
        {"streamed body over the cap", [&] { return server.Url("/big-chunked"); }, "larger than 1024 bytes",
         200, ""},
        {"redirect loop", [&] { return server.Url("/loop"); }, "redirect", 302, ""},
        {"redirect to a file", [&] { return server.Url("/to-file"); }, "", 302, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WebRequestPtr r = (c.shortLimit ? impatient : client).Get(c.url());
        ASSERT_TRUE(WaitDone(r));
        const engine::WebResult& res = r->Result();
        if (c.errorHas) {
            EXPECT_FALSE(res.error.empty());
            EXPECT_NE(res.error.find(c.errorHas), std::string::npos) << res.error;
        } else {
            EXPECT_EQ(res.error, "");
        }
        EXPECT_EQ(res.status, c.status);
        EXPECT_EQ(res.body, c.body);
    }
    EXPECT_EQ(server.Hits("/loop"), 4);  // the first request and three redirects, no more
    EXPECT_EQ(client.InFlight(), 0);
}

// A reply whose status line cannot be read is no answer, whatever follows it
// (found by the web reply fuzz target: "HTTP/20 OK" finished without an error).
TEST_F(WebClientTest, AReplyWithoutAStatusIsAnError) {
    LoopbackSocket raw(true);
    std::thread answer([&raw] {
        const int c = ::accept(raw.Fd(), nullptr, nullptr);
        char buf[2048];
        (void)::read(c, buf, sizeof buf);
        const std::string reply = "HTTP/20 OK\r\nContent-Length: 4\r\n\r\npong";
        (void)::send(c, reply.data(), reply.size(), MSG_NOSIGNAL);
        ::close(c);
    });
    WebRequestPtr r = client.Get(raw.Url("/check"));
    ASSERT_TRUE(WaitDone(r));
    answer.join();
    EXPECT_NE(r->Result().error, "");
    EXPECT_EQ(r->Result().body, "");
}

TEST_F(WebClientTest, AddressesItMustNotFetchAreRefusedWithoutARequest) {
    const std::string cases[] = {
        "ftp://127.0.0.1:" + std::to_string(server.Port()) + "/hello",
        "file:///etc/passwd",
        "gopher://127.0.0.1/",
        "127.0.0.1/hello",  // no scheme at all
        "http://",
        "",
        "http://192.0.2.7/hello",  // not loopback, and this run is loopback only
    };
    for (const std::string& url : cases) {
        SCOPED_TRACE(url);
        WebRequestPtr r = client.Get(url);
        ASSERT_TRUE(r->Done());  // at once: nothing was handed to the worker
        EXPECT_FALSE(r->Result().error.empty());
        EXPECT_EQ(r->Result().status, 0);
    }
    EXPECT_EQ(client.InFlight(), 0);
    EXPECT_EQ(server.Hits("/hello"), 0);
}

TEST_F(WebClientTest, BodyCanBeDroppedAndManyRequestsRunTogether) {
    std::vector<WebRequestPtr> requests;
    for (int i = 0; i < 12; ++i) requests.push_back(client.Get(server.Url("/hello"), i % 2 == 0));
    ASSERT_TRUE(client.WaitIdle(30));
    for (size_t i = 0; i < requests.size(); ++i) {
        ASSERT_TRUE(requests[i]->Done());
        EXPECT_EQ(requests[i]->Result().error, "");
        EXPECT_EQ(requests[i]->Result().body, i % 2 == 0 ? "hello" : "");
    }
    EXPECT_EQ(server.Hits("/hello"), 12);
}

TEST_F(WebClientTest, CancelledAndClosedRequestsFinishWithAnError) {
    LoopbackSocket silent(true);
    WebSettings patient = TestSettings();
    patient.totalTimeoutSeconds = 60;  // only a cancel or closing can end these
    WebRequestPtr cancelled;
    WebRequestPtr leftRunning;
    {
        WebClient own(patient);
        cancelled = own.Get(silent.Url("/a"));
        leftRunning = own.Get(silent.Url("/b"));
        cancelled->Cancel();
        ASSERT_TRUE(WaitDone(cancelled));
        EXPECT_EQ(cancelled->Result().error, "cancelled");
        EXPECT_FALSE(leftRunning->Done());
    }
    ASSERT_TRUE(leftRunning->Done());
    EXPECT_FALSE(leftRunning->Result().error.empty());
}

// Requests whose host name is being looked up by a server that does not answer.
class HeldLookupTest : public ::testing::Test {
protected:
    void SetUp() override {
        {
            std::lock_guard<std::mutex> lock(heldlookup::mutex);
            heldlookup::released = heldlookup::finished = false;
        }
        // A client that waits for a held look-up would hang the test for good:
        // after a minute the watchdog lets the look-ups go, and the test fails.
        watchdog = std::thread([] {
            std::unique_lock<std::mutex> lock(heldlookup::mutex);
            if (!heldlookup::changed.wait_for(lock, std::chrono::seconds(60),
                                              [] { return heldlookup::finished; })) {
                heldlookup::released = true;
                heldlookup::changed.notify_all();
            }
        });
        // The look-ups must be ours, or they would go to the real DNS server.
        ASSERT_EQ(dlsym(RTLD_DEFAULT, "getaddrinfo"), reinterpret_cast<void*>(&getaddrinfo))
            << "the test binary does not export its getaddrinfo";
        // The names are not loopback ones; nothing is sent anywhere all the same.
        WebClient::SetLoopbackOnly(false);
        server.Route("/hello", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("hello", "text/plain");
        });
        server.Start();
    }
    void TearDown() override {
        {
            std::lock_guard<std::mutex> lock(heldlookup::mutex);
            heldlookup::finished = true;
            heldlookup::changed.notify_all();
        }
        watchdog.join();
        heldlookup::ReleaseAll();
        WebClient::SetLoopbackOnly(true);
    }
    static WebSettings Patient() {
        WebSettings s = TestSettings();
        s.connectTimeoutSeconds = s.totalTimeoutSeconds = 120;  // only a cancel or closing ends them
        return s;
    }
    LoopbackServer server;
    std::thread watchdog;
};

TEST_F(HeldLookupTest, ClosingTheClientDoesNotWaitForALookUp) {
    WebRequestPtr a, b;
    {
        WebClient own(Patient());
        a = own.Get("http://icons.held.invalid/a.png");
        b = own.Get("https://check.held.invalid/check", false);
        ASSERT_TRUE(heldlookup::WaitHeld(2));
    }
    // Closed while both look-ups are still held: nobody waited for them.
    {
        std::lock_guard<std::mutex> lock(heldlookup::mutex);
        EXPECT_EQ(heldlookup::waiting, 2);
        EXPECT_FALSE(heldlookup::released);
    }
    for (const WebRequestPtr& r : {a, b}) {
        ASSERT_TRUE(r->Done());
        EXPECT_EQ(r->Result().error, "the web client is closed");
    }
}

TEST_F(HeldLookupTest, ACancelledLookUpDoesNotHoldUpOtherRequests) {
    WebClient own(Patient());
    WebRequestPtr held = own.Get("http://icons.held.invalid/a.png");
    ASSERT_TRUE(heldlookup::WaitHeld(1));
    held->Cancel();
    ASSERT_TRUE(WaitDone(held));
    EXPECT_EQ(held->Result().error, "cancelled");
    // The worker goes on serving while the dropped look-up is still out.
    WebRequestPtr next = own.Get(server.Url("/hello"));
    ASSERT_TRUE(WaitDone(next));
    EXPECT_EQ(next->Result().body, "hello");
    std::lock_guard<std::mutex> lock(heldlookup::mutex);
    EXPECT_EQ(heldlookup::waiting, 1);
}

}  // namespace
