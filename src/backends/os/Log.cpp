/*
 * Builds spdlog's default logger from a level name and a log file path. The public entry without a
 * path takes one from the state folder and hands over to the other, which collects the sinks,
 * falls back to the console when the file cannot be used, and then installs the logger. Problems
 * met on the way are held until that moment, so they are reported through the new logger itself.
 */
#include "backends/os/Log.h"

#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <cctype>
#include <vector>

#include "backends/os/AppServices.h"
#include "backends/os/LogFileSink.h"
#include "backends/os/LogFormatter.h"

namespace engine {

spdlog::level::level_enum ParseLogLevel(const std::string& text, bool* known) {
    std::string lower = text;
    // The lambda takes unsigned char because std::tolower is undefined for a negative char, which
    // a non-ASCII byte can be.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    static const std::pair<const char*, spdlog::level::level_enum> kLevels[] = {
        {"trace", spdlog::level::trace}, {"debug", spdlog::level::debug}, {"info", spdlog::level::info},
        {"warn", spdlog::level::warn},   {"error", spdlog::level::err},   {"off", spdlog::level::off}};
    for (const auto& [name, level] : kLevels)
        if (lower == name) {
            if (known) *known = true;
            return level;
        }
    if (known) *known = false;
    return spdlog::level::info;
}

bool InitLogging(const std::string& level) {
    std::string folder = AppServices::StateFolder();
    // An empty folder stays an empty path; joined with the name it would become "/carrom.log" in
    // the root directory.
    return InitLoggingTo(level, folder.empty() ? std::string() : folder + "/carrom.log");
}

bool InitLoggingTo(const std::string& level, const std::string& logFile) {
    constexpr size_t kFileBytes = 1024 * 1024;
    constexpr size_t kOldFiles = 3;
    std::vector<spdlog::sink_ptr> sinks{std::make_shared<spdlog::sinks::stderr_color_sink_mt>()};
    std::string fileProblem;
    if (logFile.empty()) {
        fileProblem = "there is no state folder";
    } else {
        try {
            sinks.push_back(std::make_shared<LogFileSink>(logFile, kFileBytes, kOldFiles));
        } catch (const spdlog::spdlog_ex& e) {
            fileProblem = e.what();
        }
    }
    auto logger = std::make_shared<spdlog::logger>("carrom", sinks.begin(), sinks.end());
    logger->set_formatter(std::make_unique<LogFormatter>());  // outside text escaped and cut, on every sink
    bool known = false;
    logger->set_level(ParseLogLevel(level, &known));
    logger->flush_on(spdlog::level::warn);  // what matters reaches the file even if we crash next
    spdlog::set_default_logger(logger);
    // Both warnings are subject to the level just set, so "error" or "off" hides them; the return
    // value still tells whether the file is on.
    if (!known) spdlog::warn("unknown log level \"{}\"; using info", level);
    if (!fileProblem.empty()) spdlog::warn("logging to the console only: {}", fileProblem);
    return fileProblem.empty();
}

}  // namespace engine
