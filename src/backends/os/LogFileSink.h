#pragma once
// The log's file: appended to and rotated by size like spdlog's rotating
// file sink (carrom.log, then carrom.1.log ... carrom.N.log), but opened the
// way every file the game creates is opened: never through a symlink planted
// at its name, closed on exec, readable by the user only.
#include <spdlog/sinks/base_sink.h>

#include <mutex>
#include <string>

namespace engine {

class LogFileSink : public spdlog::sinks::base_sink<std::mutex> {
public:
    // Throws spdlog::spdlog_ex when the file cannot be opened.
    LogFileSink(std::string path, size_t maxBytes, size_t oldFiles);
    ~LogFileSink() override;
    LogFileSink(const LogFileSink&) = delete;
    LogFileSink& operator=(const LogFileSink&) = delete;

    // "dir/carrom.log", 2 -> "dir/carrom.2.log"; 0 is the file itself.
    static std::string OldFileName(const std::string& path, size_t index);

protected:
    void sink_it_(const spdlog::details::log_msg& msg) override;
    void flush_() override {}

private:
    void Open();
    void Rotate();

    std::string m_path;
    size_t m_maxBytes;
    size_t m_oldFiles;
    int m_fd = -1;
    size_t m_size = 0;
};

}  // namespace engine
