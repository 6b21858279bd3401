/*
 * Writes formatted log lines straight to a file descriptor, with no buffer of its own, and counts
 * the bytes to know when to rotate. The base class holds its mutex around sink_it_, so the
 * descriptor and the count need no lock here. Open serves both the constructor, whose caller gets
 * its exception, and Rotate, where sink_it_ catches it.
 */
#include "backends/os/LogFileSink.h"

#include <fcntl.h>
#include <spdlog/common.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "backends/os/AtomicFile.h"

namespace engine {

LogFileSink::LogFileSink(std::string path, size_t maxBytes, size_t oldFiles)
    : m_path(std::move(path)), m_maxBytes(maxBytes), m_oldFiles(oldFiles) {
    Open();
}

LogFileSink::~LogFileSink() {
    if (m_fd >= 0) ::close(m_fd);
}

std::string LogFileSink::OldFileName(const std::string& path, size_t index) {
    if (index == 0) return path;
    size_t slash = path.rfind('/');
    size_t dot = path.rfind('.');
    // A dot starts an extension only inside the last path part and not as its first character:
    // "a.b/log" with 1 gives "a.b/log.1", "dir/.log" gives "dir/.log.1". Without a slash, npos + 1
    // wraps to 0, so a leading dot is caught there too.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash) || dot == slash + 1)
        return path + "." + std::to_string(index);
    return path.substr(0, dot) + "." + std::to_string(index) + path.substr(dot);
}

void LogFileSink::Open() {
    m_fd = OpenCreatedFile(m_path, O_WRONLY | O_APPEND | O_CREAT, 0600);
    if (m_fd < 0) throw spdlog::spdlog_ex("cannot open the log file " + m_path + ": " + std::strerror(errno));
    struct stat info {};
    if (::fstat(m_fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(m_fd);
        m_fd = -1;
        throw spdlog::spdlog_ex("the log file " + m_path + " is not a regular file");
    }
    // An existing file is appended to, so the count starts from its present size.
    m_size = static_cast<size_t>(info.st_size);
}

// Works from the oldest name down: with three old files, 2 replaces 3, 1 becomes 2 and the current
// file becomes 1. The other direction would overwrite each file before it had been moved.
void LogFileSink::Rotate() {
    ::close(m_fd);
    m_fd = -1;
    // Renames move names, never write through them, so a planted link is only moved.
    for (size_t i = m_oldFiles; i > 0; --i)
        std::rename(OldFileName(m_path, i - 1).c_str(), OldFileName(m_path, i).c_str());
    if (m_oldFiles == 0) ::unlink(m_path.c_str());
    Open();
}

void LogFileSink::sink_it_(const spdlog::details::log_msg& msg) {
    spdlog::memory_buf_t line;
    formatter_->format(msg, line);
    // An empty file takes even a line longer than the limit, since rotating could not make more
    // room for it.
    if (m_size > 0 && m_size + line.size() > m_maxBytes) {
        try {
            Rotate();
        } catch (const spdlog::spdlog_ex&) {
            return;  // nowhere to write; the console still has the line
        }
    }
    if (m_fd < 0) return;
    const char* p = line.data();
    size_t left = line.size();
    while (left > 0) {
        ssize_t n = ::write(m_fd, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;  // a full disk drops the line rather than the game
        p += n;
        left -= static_cast<size_t>(n);
    }
    m_size += line.size();
}

}  // namespace engine
