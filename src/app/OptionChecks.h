#pragma once
// The checks behind the command line's values: every number is read strictly
// (plain decimal, finite, within the range the option declares) and a bad one
// is refused with exit 2 and a message naming that range, so no value can
// make a run go on for ever, shoot at a nonsense time or reach the physics.
#include <cstdint>
#include <functional>
#include <string>

#include "backends/render/WindowState.h"
#include "engine/StrictNumber.h"

namespace CLI {
class App;
class Option;
}  // namespace CLI

namespace app {

// The ranges, also shown in --help.
inline constexpr engine::DecimalRange kSecondsRange{0, 86400};  // a day
inline constexpr engine::DecimalRange kAfterRange{0, 3600};
// A --size side has the bounds of a remembered window size.
inline constexpr int kMinSide = engine::WindowState::kMinSide, kMaxSide = engine::WindowState::kMaxSide;
inline constexpr uint64_t kMaxMatches = 1000000;

// A number option bound to `target`, refused outside `range`.
CLI::Option* AddDecimalOption(CLI::App& cli, const std::string& name, double& target,
                              engine::DecimalRange range, const std::string& help);
// A whole-number option, refused outside min..max; `set` gets the value.
CLI::Option* AddWholeOption(CLI::App& cli, const std::string& name, uint64_t min, uint64_t max,
                            std::function<void(uint64_t)> set, const std::string& help);

// "540x960" with each side from kMinSide to kMaxSide; empty when it is fine,
// else the message.
std::string CheckSize(const std::string& text, int& width, int& height);
// The most pixels a screenshot may have, its size times its scale squared:
// the largest window's, so no command line asks for gigabytes of picture.
inline constexpr int64_t kMaxScreenshotPixels = int64_t{kMaxSide} * kMaxSide;
// Empty when a width x height picture at `scale` pixels a point fits, else the message.
std::string CheckScreenshotSize(int width, int height, int scale);
// A --web-base address: http:// or https://, a host, a path ending in "/",
// and no space or control character anywhere (a CR or LF would end a request
// line). Empty when it is fine, else the message.
std::string CheckWebBase(const std::string& address);
// Somewhere a screenshot may be written: a new name or a regular file (it is
// written beside it and renamed over it), never "" or a device, folder or pipe.
std::string CheckScreenshotPath(const std::string& path);

}  // namespace app
