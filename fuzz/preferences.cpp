// The preferences file as read at start: any bytes at all. A file that is
// accepted is one whose values, saved and read again, come back unchanged; a
// refused one gives a reason and leaves nothing half read.
#include "backends/os/Preferences.h"

#include <cstdint>
#include <string>

#include "FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    engine::PreferenceValues values{{"kept", 1}};
    std::string why;
    if (!engine::ParsePreferences(text, values, why)) {
        FUZZ_CHECK(!why.empty());
        FUZZ_CHECK(values.size() == 1 && values.count("kept") == 1);
        return 0;
    }
    const std::string saved = engine::SerializePreferences(values);
    engine::PreferenceValues again;
    FUZZ_CHECK(engine::ParsePreferences(saved, again, why));
    FUZZ_CHECK(again == values);
    return 0;
}
