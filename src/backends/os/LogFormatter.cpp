/*
 * Escapes the text of a log message before spdlog's pattern formatter lays out the line. format
 * sends the payload through EscapeForLog, which walks it character by character, asks Utf8Length
 * whether a high byte starts a valid sequence, and stops at the size limit.
 */
#include "backends/os/LogFormatter.h"

#include <spdlog/details/log_msg.h>

namespace engine {

namespace {

// Length of the valid UTF-8 sequence starting at s[i], or 0 when it is not one.
size_t Utf8Length(std::string_view s, size_t i) {
    auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char c = byte(i);
    // Lead bytes c0 and c1 could only spell ASCII in two bytes, and f5 upwards lies past U+10FFFF,
    // so they give 0, as does a stray continuation byte.
    size_t n = c >= 0xf0 && c <= 0xf4 ? 4 : c >= 0xe0 && c < 0xf0 ? 3 : c >= 0xc2 && c < 0xe0 ? 2 : 0;
    // Tested before the following bytes are read, so a sequence broken off by the end of the text
    // is not read past it.
    if (n == 0 || i + n > s.size()) return 0;
    for (size_t k = 1; k < n; ++k)
        if ((byte(i + k) & 0xc0) != 0x80) return 0;
    unsigned char c1 = byte(i + 1);
    if (c == 0xe0 && c1 < 0xa0) return 0;   // overlong
    if (c == 0xed && c1 >= 0xa0) return 0;  // surrogates
    if (c == 0xf0 && c1 < 0x90) return 0;   // overlong
    if (c == 0xf4 && c1 >= 0x90) return 0;  // past U+10FFFF
    return n;
}

}  // namespace

std::string EscapeForLog(std::string_view text, size_t maxBytes) {
    static const char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(std::min(text.size(), maxBytes) + 16);
    size_t i = 0;
    while (i < text.size()) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        std::string piece;
        size_t used = 1;
        if (c == '\n') {
            piece = "\\n";
        } else if (c == '\r') {
            piece = "\\r";
        } else if (c == '\t') {
            piece = "\\t";
        } else if (c < 0x20 || c == 0x7f) {
            piece = {'\\', 'x', kHex[c >> 4], kHex[c & 15]};
        } else if (c < 0x80) {
            piece = std::string(1, static_cast<char>(c));
        } else if (size_t n = Utf8Length(text, i); n > 0) {
            // U+0080..U+009F are the C1 controls (U+009B starts a terminal
            // sequence as ESC [ does): escaped like the C0 ones.
            const auto c1 = static_cast<unsigned char>(text[i + 1]);
            if (n == 2 && c == 0xc2 && c1 < 0xa0)
                piece = {'\\', 'u', '0', '0', kHex[c1 >> 4], kHex[c1 & 15]};
            else
                piece = std::string(text.substr(i, n));
            used = n;
        } else {
            piece = {'\\', 'x', kHex[c >> 4], kHex[c & 15]};
        }
        // A piece goes in whole or not at all, so the cut never splits an escape or a UTF-8
        // character. With maxBytes 3, "ab" and a newline stop after "ab", because the two-byte
        // escape would make 4.
        if (out.size() + piece.size() > maxBytes) break;
        out += piece;
        i += used;
    }
    // Counts bytes of the input, not of the escaped text; the note itself comes on top of
    // maxBytes.
    if (i < text.size()) out += " [" + std::to_string(text.size() - i) + " more bytes cut]";
    return out;
}

LogFormatter::LogFormatter() : m_pattern(std::make_unique<spdlog::pattern_formatter>()) {}

void LogFormatter::format(const spdlog::details::log_msg& msg, spdlog::memory_buf_t& dest) {
    std::string_view payload(msg.payload.data(), msg.payload.size());
    std::string safe = EscapeForLog(payload);
    if (safe == payload) return m_pattern->format(msg, dest);
    spdlog::details::log_msg copy = msg;
    // The payload is only a view into `safe`, which has to live until the format call below
    // returns.
    copy.payload = spdlog::string_view_t(safe.data(), safe.size());
    m_pattern->format(copy, dest);
}

std::unique_ptr<spdlog::formatter> LogFormatter::clone() const {
    // spdlog clones a logger's formatter so that its sinks do not share one; there is no state to
    // carry over besides the default pattern.
    return std::make_unique<LogFormatter>();
}

}  // namespace engine
