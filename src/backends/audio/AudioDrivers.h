#pragma once
// Which of SDL's audio drivers are worth trying on this machine. SDL tries
// its drivers in turn, and ALSA's library writes a screenful of errors
// straight to the terminal when it is asked for a device on a machine that has
// no sound card (a container, a server, CI). Leaving ALSA out where it can find
// nothing keeps that quiet; a machine with a card, a sound server or an ALSA
// configuration of its own is tried as SDL would.
#include <string>
#include <vector>

namespace engine {

// What the machine offers the drivers that print when they find nothing:
// ALSA a sound card or a configuration file that may route the default device
// elsewhere (a sound server's plugin); sndio a server, or else it falls back
// on ALSA itself (and prints ALSA's errors).
struct SoundProbe {
    bool alsaCard = false;
    bool alsaConfig = false;
    bool sndioServer = false;
};

// Looks at /proc/asound/cards, /dev/snd, the ALSA configuration files and sndio's socket folder.
SoundProbe ProbeSound();

// The drivers to try, in SDL's order, from those compiled into SDL: ALSA and
// sndio only where the probe found something for them to open. SDL takes the
// first driver that starts, and these two start without a device and fail
// only when it is opened, loudly. SDL's dummy and disk drivers are left out
// as SDL leaves them out of its own list (they make no sound).
std::vector<std::string> AudioDriversToTry(const std::vector<std::string>& compiled, const SoundProbe& probe);

// Sets SDL's driver list for the next audio start, unless the user named one
// in SDL_AUDIODRIVER. False when no driver is left to try: no sound device.
bool ChooseAudioDrivers();

}  // namespace engine
