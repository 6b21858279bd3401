#pragma once
// The stored record of the user's rating: whether they submitted the rate-us
// pop-up, and when. The date is kept in one fixed, locale-independent text
// form (ISO 8601, local time with its UTC offset), so a change of language or
// region never makes it unreadable; a text that still cannot be read counts as
// long ago, so the prompt opens rather than never again.
#include <chrono>
#include <optional>
#include <string>

namespace raterecord {

using Clock = std::chrono::system_clock;

inline constexpr const char* kRateKey = "rate";
inline constexpr const char* kRateDateKey = "rateDate";
inline constexpr int kAskAgainDays = 7;

// "2026-12-23T21:05:09+01:00": local time and the offset from UTC.
std::string FormatLocal(Clock::time_point t);
// Reads the form above; the offset may be "Z" or missing (then local time).
// Nothing for any other text.
std::optional<Clock::time_point> Parse(const std::string& text);
// The rate check of a re-entry: never rated -> ask; else ask when the stored
// date lies kAskAgainDays or more whole days away from now, either way.
bool PromptDue(bool rated, const std::string& rateDate, Clock::time_point now);

// Writes "rate" = 1 and "rateDate" = now and flushes the store to disk at once.
void StoreSubmitted(Clock::time_point now);
// The check above on the stored preferences.
bool PromptDueNow();

}  // namespace raterecord
