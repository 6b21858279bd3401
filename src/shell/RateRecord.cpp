#include "shell/RateRecord.h"

#include <spdlog/spdlog.h>

#include <cstdio>
#include <ctime>

#include "backends/os/Preferences.h"

namespace raterecord {

namespace {

constexpr long kSecondsPerDay = 24L * 60 * 60;
constexpr long kSecondsPerHour = 60L * 60;

// A range that runs past the end of the text counts as not digits, so callers need no length check
// of their own.
bool Digits(const std::string& s, size_t at, size_t count) {
    if (at + count > s.size()) return false;
    for (size_t i = at; i < at + count; ++i)
        if (s[i] < '0' || s[i] > '9') return false;
    return true;
}

// Callers check the same range with Digits first, so stoi meets neither a sign nor an empty text
// and does not throw.
int Number(const std::string& s, size_t at, size_t count) {
    return std::stoi(s.substr(at, count));
}

// Days since 1970-01-01 of a civil date (proleptic Gregorian), so a UTC time
// is computed without timegm or the process's time zone.
long DaysFromCivil(int y, int m, int d) {
    // Years are counted from March, which puts the leap day last; January and February belong to
    // the year before.
    y -= m <= 2 ? 1 : 0;
    // An era is 400 years. Taking off 399 makes the division round down for negative years: year
    // -1 falls in era -1, not 0.
    const long era = (y >= 0 ? y : y - 399) / 400;
    const long yoe = y - era * 400;
    // Day of the March-based year, from 0: 1 March gives 2 / 5 = 0 and 1 April gives (153 + 2) / 5
    // = 31.
    const long doy = (153L * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // Shifts the count so that 1970-01-01 is day 0: era 4 and doe 135080 give 584388 + 135080 -
    // 719468 = 0.
    return era * 146097 + doe - 719468;
}

}  // namespace

std::string FormatLocal(Clock::time_point t) {
    std::time_t secs = Clock::to_time_t(t);
    std::tm local{};
    localtime_r(&secs, &local);
    char date[32];
    std::strftime(date, sizeof date, "%Y-%m-%dT%H:%M:%S", &local);
    const long offset = local.tm_gmtoff;
    // Real offsets lie within a day; the modulo keeps the field at two digits regardless.
    const int a = static_cast<int>((offset < 0 ? -offset : offset) % kSecondsPerDay);
    char zone[16];
    // The sign is printed apart from the size, so an offset of -12600 seconds becomes "-03:30".
    std::snprintf(zone, sizeof zone, "%c%02d:%02d", offset < 0 ? '-' : '+', a / 3600, (a % 3600) / 60);
    return std::string(date) + zone;
}

std::optional<Clock::time_point> Parse(const std::string& s) {
    // YYYY-MM-DDTHH:MM:SS
    if (s.size() < 19 || !Digits(s, 0, 4) || s[4] != '-' || !Digits(s, 5, 2) || s[7] != '-' ||
        !Digits(s, 8, 2) || (s[10] != 'T' && s[10] != ' ') || !Digits(s, 11, 2) || s[13] != ':' ||
        !Digits(s, 14, 2) || s[16] != ':' || !Digits(s, 17, 2))
        return std::nullopt;
    int year = Number(s, 0, 4), month = Number(s, 5, 2), day = Number(s, 8, 2);
    int hour = Number(s, 11, 2), minute = Number(s, 14, 2), second = Number(s, 17, 2);
    static const int kMonthDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The clock counts nanoseconds in 64 bits, which end in 2262 (and began in
    // 1677): a year past this range cannot be a moment of the clock at all.
    constexpr int kEarliestYear = 1900, kLatestYear = 2200;
    if (year < kEarliestYear || year > kLatestYear) return std::nullopt;
    if (month < 1 || month > 12 || day < 1 || day > kMonthDays[month - 1] || hour > 23 || minute > 59 ||
        second > 60)
        return std::nullopt;
    const std::string zone = s.substr(19);
    long civil =
        DaysFromCivil(year, month, day) * kSecondsPerDay + hour * kSecondsPerHour + minute * 60L + second;
    if (zone.empty()) {
        // Local time without an offset: let the C library apply the zone.
        std::tm local{};
        local.tm_year = year - 1900;
        local.tm_mon = month - 1;
        local.tm_mday = day;
        local.tm_hour = hour;
        local.tm_min = minute;
        local.tm_sec = second;
        local.tm_isdst = -1;
        std::time_t t = std::mktime(&local);
        if (t == static_cast<std::time_t>(-1)) return std::nullopt;
        return Clock::from_time_t(t);
    }
    long offset = 0;
    if (zone == "Z") {
        offset = 0;
    } else if (zone.size() == 6 && (zone[0] == '+' || zone[0] == '-') && Digits(zone, 1, 2) &&
               zone[3] == ':' && Digits(zone, 4, 2)) {
        int oh = Number(zone, 1, 2), om = Number(zone, 4, 2);
        if (oh > 23 || om > 59) return std::nullopt;
        offset = (oh * kSecondsPerHour + om * 60L) * (zone[0] == '-' ? -1 : 1);
    } else {
        return std::nullopt;
    }
    return Clock::from_time_t(static_cast<std::time_t>(civil - offset));
}

bool PromptDue(bool rated, const std::string& rateDate, Clock::time_point now) {
    if (!rated) return true;
    std::optional<Clock::time_point> stored = Parse(rateDate);
    if (!stored) {
        spdlog::warn("the stored rate date \"{}\" cannot be read; counted as long ago",
                     rateDate.substr(0, 40));
        return true;
    }
    // Whole days of (stored - now), the fraction dropped toward zero, either sign.
    auto days = std::chrono::duration_cast<std::chrono::hours>(*stored - now).count() / 24;
    // 6 days and 23 hours is 167 hours, which counts as 6 days and does not ask; 168 hours does.
    return (days < 0 ? -days : days) >= kAskAgainDays;
}

void StoreSubmitted(Clock::time_point now) {
    auto& p = engine::Preferences::Instance();
    p.SetInt(kRateKey, 1);
    p.SetString(kRateDateKey, FormatLocal(now));
    if (!p.Save()) spdlog::warn("the rate record could not be written to disk");
}

bool PromptDueNow() {
    auto& p = engine::Preferences::Instance();
    // The presence of the key counts as rated, whatever number it holds.
    return PromptDue(p.HasKey(kRateKey), p.GetString(kRateDateKey, ""), Clock::now());
}

}  // namespace raterecord
