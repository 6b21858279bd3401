// The web client against real servers on the loopback interface: replies,
// error statuses, refused and silent ports, the body cap, redirects and the
// addresses it must refuse without sending anything.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include "platform/services/WebClient.h"
#include "support/LoopbackServer.h"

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

}  // namespace
