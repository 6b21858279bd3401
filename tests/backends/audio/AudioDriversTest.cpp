// Which audio drivers are tried: ALSA only where it can find a card or a
// configuration of its own, SDL's silent drivers never, the rest in SDL's order.
#include <gtest/gtest.h>

#include "backends/audio/AudioDrivers.h"

namespace {

// This machine's SDL, in its order.
const std::vector<std::string> kCompiled = {"pulseaudio", "alsa", "sndio", "pipewire",
                                            "dsp",        "disk", "dummy"};

}  // namespace

TEST(AudioDrivers, AlsaAndSndioAreLeftOutOnlyWhereTheyCanFindNothing) {
    using Probe = engine::SoundProbe;
    const struct {
        const char* name;
        Probe probe;
        std::vector<std::string> compiled;
        std::vector<std::string> tried;
    } cases[] = {
        {"no card, no configuration, no sndio server: both would only print errors",
         Probe{},
         kCompiled,
         {"pulseaudio", "pipewire", "dsp"}},
        {"a sound card",
         Probe{.alsaCard = true},
         kCompiled,
         {"pulseaudio", "alsa", "sndio", "pipewire", "dsp"}},
        {"an ALSA configuration that may route to a server",
         Probe{.alsaConfig = true},
         kCompiled,
         {"pulseaudio", "alsa", "sndio", "pipewire", "dsp"}},
        {"a sndio server without a card",
         Probe{.sndioServer = true},
         kCompiled,
         {"pulseaudio", "sndio", "pipewire", "dsp"}},
        {"an SDL with ALSA alone on a machine without sound: nothing to try", Probe{}, {"alsa", "dummy"}, {}},
        {"SDL's order is kept", Probe{.alsaCard = true}, {"alsa", "pulseaudio"}, {"alsa", "pulseaudio"}},
    };
    for (const auto& c : cases) EXPECT_EQ(engine::AudioDriversToTry(c.compiled, c.probe), c.tried) << c.name;
}
