/*
 * Keeps a log of JSON objects, one per line, and reads such logs back. Append opens and closes the
 * file on each call under a mutex, and moves it to RotatedPath when the next line would pass the
 * size limit. Damage from an interrupted write stays within its own line, because Append starts a
 * fresh line after it and Parse skips what is not a whole object.
 */
#include "sdk/analytics/EventLog.h"

#include <fcntl.h>
#include <spdlog/spdlog.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <sstream>

#include "backends/os/AtomicFile.h"

namespace engine {

namespace {

// Our own files only, through the one opener. Read access too, to look at
// the last byte before appending.
int OpenForAppend(const std::string& path) {
    return OpenCreatedFile(path, O_RDWR | O_APPEND | O_CREAT, 0600);
}

bool WriteAll(int fd, const std::string& bytes) {
    size_t done = 0;
    // write may accept only part of the data: if 60 of 100 bytes go out, the next pass sends the
    // other 40. An interrupted call is simply repeated.
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

// True when the file is empty or its last byte ends a line.
bool EndsWithNewline(int fd, off_t size) {
    if (size == 0) return true;
    char last = 0;
    // A failed read counts as a torn line; the worst result is a blank line, which Parse skips.
    return ::pread(fd, &last, 1, size - 1) == 1 && last == '\n';
}

}  // namespace

std::string UtcTimestamp(std::chrono::system_clock::time_point t) {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count();
    // For example, 1500 ms gives second 1 and remainder 500, printed as 1970-01-01T00:00:01.500Z.
    std::time_t seconds = static_cast<std::time_t>(ms / 1000);
    std::tm tm{};
    gmtime_r(&seconds, &tm);
    char buf[96];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", tm.tm_year + 1900, tm.tm_mon + 1,
                  tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, static_cast<int>(ms % 1000));
    return buf;
}

EventLog::EventLog(std::string path, size_t maxBytes) : m_path(std::move(path)), m_maxBytes(maxBytes) {}

bool EventLog::Append(const nlohmann::ordered_json& object) {
    if (m_path.empty()) return false;
    // Indent -1 keeps the object on one line, and `replace` substitutes invalid UTF-8 where dump
    // would otherwise throw.
    std::string line = object.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    line += '\n';

    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_stopped) return false;
    int fd = OpenForAppend(m_path);
    struct stat st {};
    // With a limit of 1000, a 20-byte line fits after 980 bytes but rotates the file at 981. An
    // empty file is never rotated, so an oversized line is still written.
    if (fd >= 0 && ::fstat(fd, &st) == 0 && st.st_size > 0 &&
        static_cast<size_t>(st.st_size) + line.size() > m_maxBytes) {
        ::close(fd);
        // rename replaces an earlier file of that name. If it fails, logging stops so that the
        // file cannot grow past its limit.
        if (std::rename(m_path.c_str(), RotatedPath().c_str()) != 0) {
            m_stopped = true;
            spdlog::warn("Cannot move {} to {} ({}); nothing more is written to it this run", m_path,
                         RotatedPath(), std::strerror(errno));
            return false;
        }
        fd = OpenForAppend(m_path);
        // The old size no longer applies, and the newline check below depends on it.
        st = {};
        if (fd >= 0) ::fstat(fd, &st);
    }
    bool ok = fd >= 0;
    if (ok && !EndsWithNewline(fd, st.st_size)) line.insert(line.begin(), '\n');  // end a torn line
    ok = ok && WriteAll(fd, line);
    if (fd >= 0) ::close(fd);
    // Warns once only, but later calls still try to write.
    if (!ok && !m_warned) {
        m_warned = true;
        spdlog::warn("Cannot write {}: {}", m_path, std::strerror(errno));
    }
    return ok;
}

std::vector<nlohmann::ordered_json> EventLog::Read(const std::string& path, size_t maxBytes) {
    std::string text;
    // A failed read looks the same to the caller as a log without records.
    if (ReadOwnFile(path, text, maxBytes) != ReadOutcome::Read) return {};
    return Parse(text);
}

std::vector<nlohmann::ordered_json> EventLog::Parse(const std::string& text) {
    std::vector<nlohmann::ordered_json> out;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        // With exceptions off, bad JSON yields a discarded value, so one broken line does not lose
        // the others.
        nlohmann::ordered_json j = nlohmann::ordered_json::parse(line, nullptr, false);
        if (!j.is_discarded() && j.is_object()) out.push_back(std::move(j));
    }
    return out;
}

}  // namespace engine
