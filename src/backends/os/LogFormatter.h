#pragma once
// The log's line format with outside text made safe: control characters (C0
// and C1) and bytes that are not UTF-8 are shown as escapes (\n, \t, \x1b,
// \u009b), so a stored text or a link can never start a new log line or
// drive the terminal, and a message is cut to a sensible length, so one huge
// text cannot fill the log.
#include <spdlog/formatter.h>
#include <spdlog/pattern_formatter.h>

#include <memory>
#include <string>
#include <string_view>

namespace engine {

// Longest message kept, in bytes after escaping; the rest is cut and counted.
constexpr size_t kMaxLogMessageBytes = 2048;

// The text with escapes for control characters and broken UTF-8, cut to
// `maxBytes` (plus a note of how much was cut).
std::string EscapeForLog(std::string_view text, size_t maxBytes = kMaxLogMessageBytes);

class LogFormatter : public spdlog::formatter {
public:
    LogFormatter();
    void format(const spdlog::details::log_msg& msg, spdlog::memory_buf_t& dest) override;
    std::unique_ptr<spdlog::formatter> clone() const override;

private:
    std::unique_ptr<spdlog::pattern_formatter> m_pattern;
};

}  // namespace engine
