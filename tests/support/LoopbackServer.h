#pragma once
// Web servers for tests, all on 127.0.0.1 with a port the kernel picks, so
// tests run in parallel and never reach past the machine.
//
// LoopbackServer: a real HTTP server (cpp-httplib) on its own thread. Routes
// are added before Start(); hits are counted per path. A gate holds replies
// until the test opens it.
// SilentPort: accepts connections (the kernel's backlog) and never answers.
// RefusedPort: bound but not listening, so every connection is refused.
#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>

namespace testsupport {

inline std::string LoopbackUrl(int port, const std::string& path) {
    return "http://127.0.0.1:" + std::to_string(port) + path;
}

class LoopbackServer {
public:
    // One request per connection, and threads enough for every test's
    // requests at once (held ones included): a connection that a client keeps
    // open must not hold a server thread that the next request waits for.
    LoopbackServer() {
        m_server.set_keep_alive_max_count(1);
        m_server.new_task_queue = [] { return new httplib::ThreadPool(kThreads); };
    }
    ~LoopbackServer() { Stop(); }
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    httplib::Server& Raw() { return m_server; }

    // Adds a GET route that counts its hits before the handler runs.
    void Route(const std::string& path, httplib::Server::Handler handler) {
        m_server.Get(path, [this, path, handler](const httplib::Request& req, httplib::Response& res) {
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                ++m_hits[path];
            }
            handler(req, res);
        });
    }

    void Start() {
        m_port = m_server.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
        while (!m_server.is_running()) std::this_thread::yield();
    }

    void Stop() {
        OpenGate();
        if (m_thread.joinable()) {
            m_server.stop();
            m_thread.join();
        }
    }

    int Port() const { return m_port; }
    std::string Url(const std::string& path) const { return LoopbackUrl(m_port, path); }

    int Hits(const std::string& path) const {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = m_hits.find(path);
        return it == m_hits.end() ? 0 : it->second;
    }

    // Handlers call WaitAtGate() to hold their reply until OpenGate().
    void CloseGate() {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_gateOpen = false;
    }
    void OpenGate() {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_gateOpen = true;
        }
        m_gate.notify_all();
    }
    void WaitAtGate() {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_gate.wait(lock, [this] { return m_gateOpen; });
    }

private:
    static constexpr size_t kThreads = 32;
    httplib::Server m_server;
    std::thread m_thread;
    int m_port = 0;
    mutable std::mutex m_mutex;
    std::condition_variable m_gate;
    bool m_gateOpen = true;
    std::map<std::string, int> m_hits;
};

// A socket on 127.0.0.1 with a kernel-chosen port; listening or not.
class LoopbackSocket {
public:
    explicit LoopbackSocket(bool listen) {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = 0;
        ::bind(m_fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        if (listen) ::listen(m_fd, 16);
        socklen_t len = sizeof addr;
        ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&addr), &len);
        m_port = ntohs(addr.sin_port);
    }
    ~LoopbackSocket() {
        if (m_fd >= 0) ::close(m_fd);
    }
    LoopbackSocket(const LoopbackSocket&) = delete;
    LoopbackSocket& operator=(const LoopbackSocket&) = delete;
    int Fd() const { return m_fd; }  // to accept on, for a test that answers by hand
    int Port() const { return m_port; }
    std::string Url(const std::string& path) const { return LoopbackUrl(m_port, path); }

private:
    int m_fd = -1;
    int m_port = 0;
};

}  // namespace testsupport
