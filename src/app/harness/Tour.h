#pragma once
// The shell's harness: walks the whole scene graph through real clicks —
// splash, dashboard, the mode pop-up, every rule set against the computer and
// locally with a few shots and a leave, the settings from the dashboard and
// from a match, the rate-us pop-up, the store, Snake & Ladder and the quit
// question — and checks that each screen is reached and left and that nothing
// is left behind. Prints one JSON line per screen and a summary.
#include <cstdint>
#include <iosfwd>

namespace app {

struct TourOptions {
    uint64_t seed = 1;
    bool offline = false;  // --offline: the rate button takes the offline path by itself
    bool quick = false;    // one rule set each way instead of all six matches
    int shotsPerMatch = 2;
};

// 0 when every screen was reached and left; 1 naming the first that was not.
int RunTour(const TourOptions& options, std::ostream& out);

}  // namespace app
