#pragma once
// The game's log: spdlog with a console sink (stderr) and a rotating file in
// the state folder (carrom.log, 1 MB, three old files kept). Use spdlog
// directly everywhere else: spdlog::warn("..."), spdlog::info("...").
// Every message is escaped and cut on its way out (LogFormatter), so outside
// text may be logged as it is; the file is opened as LogFileSink says.
#include <spdlog/common.h>

#include <string>

namespace engine {

// "trace", "debug", "info", "warn", "error" or "off", any case. Unknown text
// gives info and *known = false.
spdlog::level::level_enum ParseLogLevel(const std::string& text, bool* known = nullptr);

// Makes the process logger. An unknown level is logged as a warning and info
// is used; a log file that cannot be opened leaves the console only. True
// when the file sink is on.
bool InitLogging(const std::string& level);
// The same with the log file given (tests, tools).
bool InitLoggingTo(const std::string& level, const std::string& logFile);

}  // namespace engine
