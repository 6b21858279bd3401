#pragma once
// Helpers for tests that touch files, the environment and the log.
#include <grp.h>
#include <gtest/gtest.h>
#include <spdlog/sinks/base_sink.h>
#include <spdlog/spdlog.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace testutil {

// A fresh folder under the temp directory, removed with everything in it.
class TempDir {
public:
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "carrom-test-XXXXXX").string();
        if (!mkdtemp(pattern.data())) ADD_FAILURE() << "mkdtemp failed";
        m_path = pattern;
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& Path() const { return m_path; }
    std::string operator/(const std::string& name) const { return m_path + "/" + name; }
    // The names of the entries directly in the folder, sorted.
    std::vector<std::string> Entries(const std::string& sub = {}) const {
        std::vector<std::string> names;
        for (auto& e : std::filesystem::directory_iterator(sub.empty() ? m_path : m_path + "/" + sub))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

private:
    std::string m_path;
};

inline void WriteText(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

inline std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// An unprivileged user id for tests that need a second user: files chowned to
// it belong to "someone else"; permissions bind it where they do not bind root.
constexpr uid_t kOtherUser = 65534;  // nobody

// Runs `body` in a forked child under `uid` (when we are root and it differs)
// and returns its result: the child's exit code, or -1 when it did not exit.
inline int RunInChildAs(uid_t uid, const std::function<int()>& body) {
    pid_t pid = fork();
    if (pid == 0) {
        if (getuid() == 0 && uid != 0) {
            if (setgroups(0, nullptr) != 0 || setgid(uid) != 0 || setuid(uid) != 0) _exit(100);
        }
        _exit(body());
    }
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

// Sets (or unsets, with nullopt) an environment variable for one scope.
class ScopedEnv {
public:
    ScopedEnv(std::string name, std::optional<std::string> value) : m_name(std::move(name)) {
        if (const char* old = getenv(m_name.c_str())) m_old = old;
        if (value)
            setenv(m_name.c_str(), value->c_str(), 1);
        else
            unsetenv(m_name.c_str());
    }
    ~ScopedEnv() {
        if (m_old)
            setenv(m_name.c_str(), m_old->c_str(), 1);
        else
            unsetenv(m_name.c_str());
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string m_name;
    std::optional<std::string> m_old;
};

// Routes the default logger into memory for one scope.
class LogCapture {
public:
    LogCapture() : m_sink(std::make_shared<Sink>()), m_previous(spdlog::default_logger()) {
        auto logger = std::make_shared<spdlog::logger>("capture", m_sink);
        logger->set_level(spdlog::level::trace);
        spdlog::set_default_logger(logger);
    }
    ~LogCapture() { spdlog::set_default_logger(m_previous); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    int Count(spdlog::level::level_enum level) const {
        std::lock_guard<std::mutex> lock(m_sink->linesMutex);
        int n = 0;
        for (auto& [l, text] : m_sink->lines) n += l == level;
        return n;
    }
    int Warnings() const { return Count(spdlog::level::warn); }
    // How many lines read exactly `text`.
    int Lines(const std::string& text) const {
        std::lock_guard<std::mutex> lock(m_sink->linesMutex);
        int n = 0;
        for (auto& [l, line] : m_sink->lines) n += line == text;
        return n;
    }
    // Where the first line that reads exactly `text` is, -1 when none (for order checks).
    int IndexOf(const std::string& text) const {
        std::lock_guard<std::mutex> lock(m_sink->linesMutex);
        for (size_t i = 0; i < m_sink->lines.size(); ++i)
            if (m_sink->lines[i].second == text) return static_cast<int>(i);
        return -1;
    }
    std::string All() const {
        std::lock_guard<std::mutex> lock(m_sink->linesMutex);
        std::string all;
        for (auto& [l, text] : m_sink->lines) all += text + "\n";
        return all;
    }

private:
    struct Sink : spdlog::sinks::base_sink<std::mutex> {
        mutable std::mutex linesMutex;
        std::vector<std::pair<spdlog::level::level_enum, std::string>> lines;
        void sink_it_(const spdlog::details::log_msg& m) override {
            std::lock_guard<std::mutex> lock(linesMutex);
            lines.emplace_back(m.level, std::string(m.payload.data(), m.payload.size()));
        }
        void flush_() override {}
    };
    std::shared_ptr<Sink> m_sink;
    std::shared_ptr<spdlog::logger> m_previous;
};

}  // namespace testutil
