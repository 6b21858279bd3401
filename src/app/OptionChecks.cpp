/*
 * Turns command-line text into checked values. The two Add functions register an option that CLI11
 * hands over as raw text; its callback parses strictly and throws CLI::ValidationError when the
 * text is refused. The Check functions throw nothing: they return an empty string for a good
 * value, otherwise the words to show the user.
 */
#include "app/OptionChecks.h"

#include <CLI/CLI.hpp>

#include "backends/os/AtomicFile.h"

namespace app {

namespace {

std::string RangeText(engine::DecimalRange range) {
    return engine::FormatNumber(range.min) + ".." + engine::FormatNumber(range.max);
}

}  // namespace

CLI::Option* AddDecimalOption(CLI::App& cli, const std::string& name, double& target,
                              engine::DecimalRange range, const std::string& help) {
    return cli.add_option_function<std::string>(
        name,
        [name, range, &target](const std::string& text) {
            // Parsed into a local first, so a refused text leaves the default in `target`.
            // `target` is held by reference and has to outlive the parsing.
            double value = 0;
            std::string error;
            if (!engine::ParseDecimal(text, range, value, error)) throw CLI::ValidationError(name, error);
            target = value;
        },
        help + " (" + RangeText(range) + ")");
}

CLI::Option* AddWholeOption(CLI::App& cli, const std::string& name, uint64_t min, uint64_t max,
                            std::function<void(uint64_t)> set, const std::string& help) {
    return cli.add_option_function<std::string>(
        name,
        [name, min, max, set](const std::string& text) {
            uint64_t value = 0;
            std::string error;
            if (!engine::ParseWhole(text, min, max, value, error)) throw CLI::ValidationError(name, error);
            set(value);
        },
        help + " (" + std::to_string(min) + ".." + std::to_string(max) + ")");
}

std::string CheckSize(const std::string& text, int& width, int& height) {
    const std::string expected = "expected WxH with each side a whole number from " +
                                 std::to_string(kMinSide) + " to " + std::to_string(kMaxSide) +
                                 " pixels, e.g. 540x960";
    // The first x splits the text: "540x960" gives "540" and "960".
    size_t x = text.find('x');
    if (x == std::string::npos) return expected;
    uint64_t w = 0, h = 0;
    std::string ignored;
    // Both sides are parsed before either is stored, so a refusal changes neither width nor
    // height.
    if (!engine::ParseWhole(text.substr(0, x), kMinSide, kMaxSide, w, ignored) ||
        !engine::ParseWhole(text.substr(x + 1), kMinSide, kMaxSide, h, ignored))
        return expected;
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return {};
}

std::string CheckScreenshotSize(int width, int height, int scale) {
    // Widened before the first multiplication, so the product is formed in 64 bits: 540x960 at
    // scale 2 gives 1080 * 1920 = 2073600.
    const int64_t pixels = int64_t{width} * scale * int64_t{height} * scale;
    if (width > 0 && height > 0 && scale > 0 && pixels <= kMaxScreenshotPixels) return {};
    return "a " + std::to_string(width) + "x" + std::to_string(height) + " screenshot at scale " +
           std::to_string(scale) + " is larger than " + std::to_string(kMaxScreenshotPixels) + " pixels";
}

std::string CheckWebBase(const std::string& v) {
    const std::string refused = "not an http or https address with a host, ending in /";
    size_t rest = 0;
    if (v.rfind("http://", 0) == 0)
        rest = 7;
    else if (v.rfind("https://", 0) == 0)
        rest = 8;
    else
        return refused;
    // As unsigned char, the bytes of UTF-8 text lie above 0x7f and pass; as signed ones they would
    // count as below a space.
    for (unsigned char c : v)
        if (c <= ' ' || c == 0x7f) return refused + " (it holds a space or a control character)";
    const size_t pathStart = v.find('/', rest);
    if (pathStart == rest || pathStart == std::string::npos || v.back() != '/') return refused;
    return {};
}

std::string CheckScreenshotPath(const std::string& path) {
    if (path.empty()) return "expected the name of a PNG file to write, got an empty name";
    if (!engine::IsNewPathOrRegularFile(path))
        return "'" + path + "' exists and is not a regular file; give a new name or a file to replace";
    return {};
}

}  // namespace app
