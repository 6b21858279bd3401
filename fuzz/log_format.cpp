// A message on its way to the log, with outside text in it: any bytes. The
// line written holds no control character (C0 or C1) and no broken UTF-8,
// so it can neither start another line nor drive a terminal, and it is cut
// to its limit (plus the note of what was cut).
#include <spdlog/details/log_msg.h>

#include <cstdint>
#include <string>

#include "FuzzCheck.h"
#include "backends/os/LogFormatter.h"

namespace {

// True when s is UTF-8 with no control character but the line's own end.
bool SafeLine(const std::string& s, size_t end) {
    size_t i = 0;
    while (i < end) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c < 0x20 || c == 0x7f) return false;
        if (c < 0x80) {
            ++i;
            continue;
        }
        const size_t n = c >= 0xf0 ? 4 : c >= 0xe0 ? 3 : c >= 0xc2 ? 2 : 0;
        if (n == 0 || i + n > end) return false;
        for (size_t k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xc0) != 0x80) return false;
        if (n == 2 && c == 0xc2 && static_cast<unsigned char>(s[i + 1]) < 0xa0) return false;  // C1
        i += n;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const size_t limit = size > 0 ? data[0] * 8u : engine::kMaxLogMessageBytes;
    const std::string safe = engine::EscapeForLog(text, limit);
    FUZZ_CHECK(SafeLine(safe, safe.size()));
    const size_t cut = safe.rfind(" [");
    FUZZ_CHECK(safe.size() <= limit || (cut != std::string::npos && cut <= limit));

    engine::LogFormatter formatter;
    spdlog::details::log_msg msg("carrom", spdlog::level::warn,
                                 spdlog::string_view_t(text.data(), text.size()));
    spdlog::memory_buf_t line;
    formatter.format(msg, line);
    const std::string out(line.data(), line.size());
    FUZZ_CHECK(!out.empty() && out.back() == '\n');
    FUZZ_CHECK(out.find('\n') == out.size() - 1);  // one line, whatever the message held
    FUZZ_CHECK(SafeLine(out, out.size() - 1));
    return 0;
}
