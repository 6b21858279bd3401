// The command line: the input split at newlines into at most 24 arguments.
// Whatever is accepted leaves every number finite and within the range of
// its option, and every table tuning value finite; anything else is refused
// with a parse error, never a crash or an exception of another kind.
#include <CLI/CLI.hpp>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzCheck.h"
#include "app/App.h"
#include "app/OptionChecks.h"
#include "scenes/carrom/PlayingScene.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::string> args{"carrom"};
    std::string current;
    for (size_t i = 0; i < size && args.size() < 24; ++i) {
        if (data[i] == '\n') {
            args.push_back(current);
            current.clear();
        } else {
            current += static_cast<char>(data[i]);
        }
    }
    if (args.size() < 24) args.push_back(current);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());

    scenes::Tuning() = scenes::TableTuning{};
    app::AppOptions o;
    CLI::App cli;
    app::RegisterOptions(cli, o);
    bool accepted = true;
    try {
        cli.parse(static_cast<int>(argv.size()), argv.data());
    } catch (const CLI::ParseError&) {
        accepted = false;
    }
    if (accepted) {
        FUZZ_CHECK(o.seconds == -1 ||
                   (o.seconds >= app::kSecondsRange.min && o.seconds <= app::kSecondsRange.max));
        FUZZ_CHECK(std::isfinite(o.after) && o.after >= app::kAfterRange.min &&
                   o.after <= app::kAfterRange.max);
        FUZZ_CHECK(o.width >= app::kMinSide && o.width <= app::kMaxSide);
        FUZZ_CHECK(o.height >= app::kMinSide && o.height <= app::kMaxSide);
        FUZZ_CHECK(o.simulate >= 0 && static_cast<uint64_t>(o.simulate) <= app::kMaxMatches);
        FUZZ_CHECK(o.fromMatch >= 1 && static_cast<uint64_t>(o.fromMatch) <= app::kMaxMatches);
        FUZZ_CHECK(o.screenshot.empty() || cli.count("--screenshot") > 0);
        const scenes::TableTuning& t = scenes::Tuning();
        // The launch line's speed at strength 0 may lie below zero (no pull that weak
        // fires), within the range --tune declares for it.
        FUZZ_CHECK(std::isfinite(t.launchSpeedMin) && t.launchSpeedMin >= -20 && t.launchSpeedMin <= 20);
        for (float v : {t.launchSpeedMax, t.computerForce, t.strikerMass, t.strikerDrag, t.strikerBounce,
                        t.pieceBounce, t.borderBounce, t.friction, t.restitutionThreshold,
                        t.pocketTriggerRadius, t.subPocketTriggerRadius, t.bottomChildRadius})
            FUZZ_CHECK(std::isfinite(v) && v >= 0);
        FUZZ_CHECK(t.strikerMass > 0 && t.strikerDrag > 0);
    }
    scenes::Tuning() = scenes::TableTuning{};
    return 0;
}
