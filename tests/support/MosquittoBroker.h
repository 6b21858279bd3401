#pragma once
// A private MQTT broker for one test: Debian's mosquitto, started on 127.0.0.1
// with a port nobody else holds, a configuration file of its own and its
// persistence in a temporary folder, so every test that needs a broker has
// one that no other test (or a broker the machine runs) can see. Stop() ends
// it with SIGTERM, which writes its persistent sessions and retained messages
// to that folder; Start() again brings it back on the same port with them, as
// a broker restarted by its operator would be. Kill() ends it without that.
//
// Every wait is bounded: a broker that does not listen within kStartSeconds
// fails the start (Start() returns false and Log() says why).
#include <arpa/inet.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

namespace testsupport {

class MosquittoBroker {
public:
    static constexpr const char* kBinary = "/usr/sbin/mosquitto";
    static constexpr double kStartSeconds = 10.0;
    static constexpr double kStopSeconds = 10.0;

    MosquittoBroker() {
        std::string pattern = (std::filesystem::temp_directory_path() / "carrom-broker-XXXXXX").string();
        if (char* dir = ::mkdtemp(pattern.data())) m_dir = dir;
    }
    ~MosquittoBroker() {
        Kill();
        std::error_code ec;
        if (!m_dir.empty()) std::filesystem::remove_all(m_dir, ec);
    }
    MosquittoBroker(const MosquittoBroker&) = delete;
    MosquittoBroker& operator=(const MosquittoBroker&) = delete;

    static bool Installed() { return ::access(kBinary, X_OK) == 0; }

    // Starts the broker: on a fresh free port the first time, on the same port
    // after a Stop(). A few tries, since another process may take a port
    // between the look-up and the broker's bind.
    bool Start() {
        if (m_pid > 0) return true;
        for (int attempt = 0; attempt < 5; ++attempt) {
            if (m_port == 0 || (attempt > 0 && !m_keepPort)) m_port = FreePort();
            WriteConfig();
            m_pid = ::fork();
            if (m_pid == 0) {
                std::string log = m_dir + "/stdout.log";
                std::FILE* out = std::freopen(log.c_str(), "a", stdout);
                std::FILE* err = std::freopen(log.c_str(), "a", stderr);
                (void)out;
                (void)err;
                std::string conf = ConfigPath();
                ::execl(kBinary, kBinary, "-c", conf.c_str(), static_cast<char*>(nullptr));
                std::_Exit(127);
            }
            if (m_pid < 0) return false;
            if (WaitListening()) {
                m_keepPort = true;
                return true;
            }
            Kill();
        }
        return false;
    }

    // SIGTERM: mosquitto saves its sessions and retained messages and exits.
    void Stop() { End(SIGTERM); }
    // SIGKILL: nothing is saved past the last autosave.
    void Kill() { End(SIGKILL); }

    bool Running() const { return m_pid > 0; }
    int Port() const { return m_port; }
    std::string Host() const { return "127.0.0.1"; }
    std::string Address() const { return Host() + ":" + std::to_string(m_port); }
    const std::string& Folder() const { return m_dir; }

    // The broker's own log (connections, refusals), for a failing test's message.
    std::string Log() const {
        std::ifstream in(m_dir + "/stdout.log");
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

private:
    std::string ConfigPath() const { return m_dir + "/mosquitto.conf"; }

    void WriteConfig() const {
        std::ofstream conf(ConfigPath(), std::ios::trunc);
        conf << "listener " << m_port << " 127.0.0.1\n"
             << "allow_anonymous true\n"
             << "persistence true\n"
             << "persistence_location " << m_dir << "/\n"
             << "autosave_interval 1\n"
             << "log_dest stdout\n"
             << "log_type error\nlog_type warning\nlog_type notice\nlog_type information\n"
             << "connection_messages true\n";
        // Run as root, mosquitto would change to its own user, who cannot write here.
        if (const passwd* me = ::getpwuid(::geteuid())) conf << "user " << me->pw_name << "\n";
    }

    static int FreePort() {
        int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        socklen_t len = sizeof addr;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
        ::close(fd);
        return ntohs(addr.sin_port);
    }

    bool Accepts() const {
        int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = htons(static_cast<uint16_t>(m_port));
        bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
        ::close(fd);
        return ok;
    }

    bool WaitListening() {
        auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(kStartSeconds);
        while (std::chrono::steady_clock::now() < until) {
            int status = 0;
            if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
                m_pid = -1;  // exited: the port was taken, or the configuration refused
                return false;
            }
            if (Accepts()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }

    void End(int signal) {
        if (m_pid <= 0) return;
        ::kill(m_pid, signal);
        auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(kStopSeconds);
        int status = 0;
        while (::waitpid(m_pid, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() >= until) {
                ::kill(m_pid, SIGKILL);
                ::waitpid(m_pid, &status, 0);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        m_pid = -1;
    }

    std::string m_dir;
    int m_port = 0;
    bool m_keepPort = false;
    pid_t m_pid = -1;
};

}  // namespace testsupport
