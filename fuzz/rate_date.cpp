// The rate date as the preferences keep it: any text. A date that reads is
// a moment that, written again, reads as the same moment; and whatever the
// text, the prompt check answers (an unreadable date counts as long ago).
#include <chrono>
#include <cstdint>
#include <string>

#include "FuzzCheck.h"
#include "shell/RateRecord.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const auto now = raterecord::Clock::now();
    const bool due = raterecord::PromptDue(true, text, now);
    const auto when = raterecord::Parse(text);
    if (!when) {
        FUZZ_CHECK(due);
        return 0;
    }
    // Within a century of now the text form holds it exactly, to the second.
    using std::chrono::hours;
    if (*when > now - hours(24 * 365 * 100) && *when < now + hours(24 * 365 * 100)) {
        const auto again = raterecord::Parse(raterecord::FormatLocal(*when));
        FUZZ_CHECK(again.has_value());
        FUZZ_CHECK(std::chrono::floor<std::chrono::seconds>(*again) ==
                   std::chrono::floor<std::chrono::seconds>(*when));
    }
    return 0;
}
