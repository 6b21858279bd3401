/*
 * Turns outside text into numbers and range limits into message text. ParseDecimal and ParseWhole
 * both check the form and length first, then convert with std::from_chars, then test the range. A
 * refusal at any stage ends in the same kind of message, with the allowed range and the quoted
 * input.
 */
#include "engine/StrictNumber.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace engine {

namespace {

// Longer than any sensible value; a 5,000-digit number is refused, not parsed.
constexpr size_t kMaxNumberLength = 40;

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// [+-]digits[.digits], nothing before or after: no exponent, as the
// command line's help says (a plain decimal).
bool IsPlainDecimal(const std::string& s) {
    size_t i = 0, n = s.size();
    if (i < n && (s[i] == '-' || s[i] == '+')) ++i;
    size_t digits = 0;
    while (i < n && IsDigit(s[i])) ++i, ++digits;
    if (i < n && s[i] == '.') {
        ++i;
        while (i < n && IsDigit(s[i])) ++i, ++digits;
    }
    // Digits on either side of the point are enough: "5." and ".5" pass, while "", "-" and "."
    // have none and fail.
    return digits > 0 && i == n;
}

// Quoted for a message, cut and with unprintable bytes shown as '?'.
std::string Quoted(const std::string& text) {
    constexpr size_t kShown = 24;
    std::string shown;
    for (size_t i = 0; i < text.size() && i < kShown; ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        shown += c >= 0x20 && c < 0x7f ? static_cast<char>(c) : '?';
    }
    if (text.size() > kShown) shown += "...";
    return "'" + shown + "'";
}

}  // namespace

std::string FormatNumber(double value) {
    // Ten significant digits need at most 17 characters, as in "-1.234567891e-308", so 32 bytes
    // never cut the text.
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.10g", value);
    return buffer;
}

bool ParseDecimal(const std::string& text, DecimalRange range, double& out, std::string& error) {
    const std::string expected =
        "expected a decimal number from " + FormatNumber(range.min) + " to " + FormatNumber(range.max);
    double value = 0;
    bool ok = text.size() <= kMaxNumberLength && IsPlainDecimal(text);
    if (ok) {
        // std::from_chars takes a leading '-' but not a '+', so the '+' is stepped over. Reading
        // text[0] relies on the form check, which has already refused an empty text.
        const char* begin = text.data() + (text[0] == '+' ? 1 : 0);
        auto [end, ec] = std::from_chars(begin, text.data() + text.size(), value);
        ok = ec == std::errc() && end == text.data() + text.size() && std::isfinite(value);
    }
    // On refusal `out` keeps its old value, so a default put there beforehand survives.
    if (!ok || value < range.min || value > range.max) {
        error = expected + ", got " + Quoted(text);
        return false;
    }
    out = value;
    return true;
}

bool ParseWhole(const std::string& text, uint64_t min, uint64_t max, uint64_t& out, std::string& error) {
    uint64_t value = 0;
    bool ok = !text.empty() && text.size() <= kMaxNumberLength;
    for (char c : text) ok = ok && IsDigit(c);
    if (ok) {
        // Twenty nines pass the digit and length checks but exceed 64 bits; from_chars reports
        // that in `ec` and the text is refused, not wrapped.
        auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, 10);
        ok = ec == std::errc() && end == text.data() + text.size();
    }
    if (!ok || value < min || value > max) {
        error = "expected a whole number from " + std::to_string(min) + " to " + std::to_string(max) +
                ", got " + Quoted(text);
        return false;
    }
    out = value;
    return true;
}

}  // namespace engine
