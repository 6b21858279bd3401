// What a server sends back to the web client, headers and body, as any
// bytes: a loopback server answers every request with the input and closes.
// Every request finishes; one without an error has an HTTP status and a body
// within the cap, and one past the cap is an error, never a cut body.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

#include "FuzzCheck.h"
#include "backends/os/WebClient.h"

namespace {

constexpr size_t kBodyCap = 1024;  // small, so inputs reach past it
constexpr double kTimeoutSeconds = 2.0;

// One listening socket on 127.0.0.1 and a thread answering it with the
// current reply.
class RawServer {
public:
    RawServer() {
        m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        FUZZ_CHECK(::bind(m_listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0);
        FUZZ_CHECK(::listen(m_listener, 16) == 0);
        socklen_t length = sizeof addr;
        ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&addr), &length);
        m_port = ntohs(addr.sin_port);
        std::thread([this] { Serve(); }).detach();
    }
    int Port() const { return m_port; }
    void SetReply(std::string reply) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_reply = std::move(reply);
    }

private:
    void Serve() {
        for (;;) {
            const int c = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (c < 0) continue;
            // The request's head, up to its blank line (a GET has no body).
            std::string head;
            char buf[1024];
            while (head.find("\r\n\r\n") == std::string::npos) {
                const ssize_t n = ::read(c, buf, sizeof buf);
                if (n <= 0) break;
                head.append(buf, static_cast<size_t>(n));
            }
            std::string reply;
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                reply = m_reply;
            }
            for (size_t at = 0; at < reply.size();) {
                const ssize_t n = ::send(c, reply.data() + at, reply.size() - at, MSG_NOSIGNAL);
                if (n <= 0) break;
                at += static_cast<size_t>(n);
            }
            ::shutdown(c, SHUT_RDWR);
            ::close(c);
        }
    }

    int m_listener = -1;
    int m_port = 0;
    std::mutex m_mutex;
    std::string m_reply;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static RawServer* server = new RawServer;  // lives for the run: its thread never ends
    static engine::WebClient* client = [] {
        engine::WebClient::SetLoopbackOnly(true);
        engine::WebSettings settings;
        settings.connectTimeoutSeconds = kTimeoutSeconds;
        settings.totalTimeoutSeconds = kTimeoutSeconds;
        settings.maxBodyBytes = kBodyCap;
        settings.maxRedirects = 0;
        return new engine::WebClient(settings);
    }();
    server->SetReply(std::string(reinterpret_cast<const char*>(data), size));
    const engine::WebRequestPtr request =
        client->Get("http://127.0.0.1:" + std::to_string(server->Port()) + "/reply");
    FUZZ_CHECK(client->WaitIdle(4 * kTimeoutSeconds));
    FUZZ_CHECK(request->Done());
    const engine::WebResult& result = request->Result();
    if (result.error.empty()) {
        FUZZ_CHECK(result.status >= 100 && result.status <= 999);
        FUZZ_CHECK(result.body.size() <= kBodyCap);
    } else {
        FUZZ_CHECK(result.body.size() <= kBodyCap);
    }
    return 0;
}
