#pragma once
// An append-only file of JSON Lines: one JSON object a line, written with one
// write() so a line is whole or torn, never mixed with another. A kill in the
// middle of a write can leave a torn last line: reading skips any line that is
// not a JSON object, and the next append first ends such a line, so one torn
// line never swallows the next. The file is capped: when a line would take it
// past `maxBytes`, it becomes `<path>.1` (replacing the older one) and a new
// file starts. When that rename fails (a folder at `<path>.1`, say) the log
// stops appending, with a warning, rather than grow past its cap. Every open
// goes through the game's one opener (AtomicFile.h): a pipe or a link at the
// name is refused at once, never written through or waited on. Safe to use
// from several threads.
#include <chrono>
#include <cstddef>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace engine {

// A moment as the event files write it, in UTC: "2026-12-23T20:31:07.042Z".
std::string UtcTimestamp(std::chrono::system_clock::time_point t);

class EventLog {
public:
    explicit EventLog(std::string path, size_t maxBytes = 1 << 20);
    // Appends one object as a line. False (and one warning per log) when the file
    // cannot be written; an empty path writes nothing and returns false.
    bool Append(const nlohmann::ordered_json& object);
    const std::string& Path() const { return m_path; }
    std::string RotatedPath() const { return m_path + ".1"; }

    // Every whole JSON object of a file, in order; torn or foreign lines skipped.
    // A file that is not a regular one of ours, or is larger than maxBytes, reads as nothing.
    static std::vector<nlohmann::ordered_json> Read(const std::string& path, size_t maxBytes = 4u << 20);
    // The objects of a file's text (the reader's parsing, for any source).
    static std::vector<nlohmann::ordered_json> Parse(const std::string& text);

private:
    std::mutex m_mutex;
    std::string m_path;
    size_t m_maxBytes;
    bool m_warned = false;
    bool m_stopped = false;  // rotation failed: nothing more is appended
};

}  // namespace engine
