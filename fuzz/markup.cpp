// Text markup (<size=N>, <color=#RRGGBB[AA]>) as a player's name or a stored
// text could bring it: any bytes. The runs never carry an empty text, a size
// or colour out of range, or two neighbours with the same style, and they
// hold no byte the input did not.
#include <cmath>
#include <cstdint>
#include <string>

#include "FuzzCheck.h"
#include "engine/ui/Text.h"

namespace {

bool InUnit(float v) {
    return std::isfinite(v) && v >= 0 && v <= 1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string markup(reinterpret_cast<const char*>(data), size);
    const engine::Color base{1, 1, 1, 0.5f};
    const auto runs = engine::ParseMarkup(markup, 48, base);
    size_t length = 0;
    for (size_t i = 0; i < runs.size(); ++i) {
        const engine::TextRun& run = runs[i];
        FUZZ_CHECK(!run.text.empty());
        FUZZ_CHECK(std::isfinite(run.size) && run.size > 0 && run.size <= 10000);
        FUZZ_CHECK(InUnit(run.color.r) && InUnit(run.color.g) && InUnit(run.color.b) && InUnit(run.color.a));
        FUZZ_CHECK(run.color.a <= base.a);
        if (i > 0) FUZZ_CHECK(!(run.size == runs[i - 1].size && run.color == runs[i - 1].color));
        length += run.text.size();
    }
    FUZZ_CHECK(length <= markup.size());
    if (markup.find('<') == std::string::npos && !markup.empty()) {
        FUZZ_CHECK(runs.size() == 1 && runs[0].text == markup && runs[0].size == 48);
    }
    return 0;
}
