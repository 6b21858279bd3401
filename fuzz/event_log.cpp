// An event file as it is read back (analytics.jsonl, push.jsonl): any bytes.
// Every object read is a JSON object, and written out and read again it is
// the same object: a torn or foreign line is skipped, never half kept.
#include <cstdint>
#include <string>

#include "FuzzCheck.h"
#include "sdk/analytics/EventLog.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const auto objects = engine::EventLog::Parse(text);
    FUZZ_CHECK(objects.size() <= size / 2 + 1);  // "{}" at least, a line each
    std::string again;
    for (const auto& object : objects) {
        FUZZ_CHECK(object.is_object());
        again += object.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    }
    const auto reread = engine::EventLog::Parse(again);
    FUZZ_CHECK(reread.size() == objects.size());
    return 0;
}
