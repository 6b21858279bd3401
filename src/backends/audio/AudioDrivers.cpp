#include "backends/audio/AudioDrivers.h"

#include <SDL.h>
#include <spdlog/spdlog.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace engine {

namespace {

const char* const kAlsa = "alsa";
const char* const kSndio = "sndio";
// SDL takes these only when they are named; they make no sound.
const char* const kSilentDrivers[] = {"dummy", "disk"};

bool Exists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

}  // namespace

SoundProbe ProbeSound() {
    SoundProbe probe;
    // "/proc/asound/cards" lists one line pair per card, or "--- no soundcards ---".
    std::ifstream cards("/proc/asound/cards");
    if (cards) {
        std::stringstream text;
        text << cards.rdbuf();
        const std::string s = text.str();
        probe.alsaCard = !s.empty() && s.find("no soundcards") == std::string::npos;
    }
    if (!probe.alsaCard) probe.alsaCard = Exists("/dev/snd/controlC0");
    const char* home = std::getenv("HOME");
    const char* configHome = std::getenv("XDG_CONFIG_HOME");
    probe.alsaConfig = Exists("/etc/asound.conf") || (home && Exists(std::string(home) + "/.asoundrc")) ||
                       (configHome && Exists(std::string(configHome) + "/alsa/asoundrc"));
    // sndiod listens in /tmp/sndio; AUDIODEVICE names another device.
    const char* device = std::getenv("AUDIODEVICE");
    probe.sndioServer = Exists("/tmp/sndio") || (device && *device);
    return probe;
}

std::vector<std::string> AudioDriversToTry(const std::vector<std::string>& compiled,
                                           const SoundProbe& probe) {
    const bool alsa = probe.alsaCard || probe.alsaConfig;
    std::vector<std::string> out;
    for (const std::string& name : compiled) {
        bool silent = false;
        for (const char* s : kSilentDrivers) silent = silent || name == s;
        if (silent) continue;
        if (name == kAlsa && !alsa) continue;
        if (name == kSndio && !alsa && !probe.sndioServer) continue;
        out.push_back(name);
    }
    return out;
}

bool ChooseAudioDrivers() {
    // A driver the user named is theirs to choose, errors and all.
    if (const char* named = std::getenv("SDL_AUDIODRIVER"); named && *named) return true;
    std::vector<std::string> compiled;
    for (int i = 0; i < SDL_GetNumAudioDrivers(); ++i)
        if (const char* name = SDL_GetAudioDriver(i)) compiled.emplace_back(name);
    const std::vector<std::string> drivers = AudioDriversToTry(compiled, ProbeSound());
    if (drivers.empty()) return false;
    std::string list;
    for (const std::string& d : drivers) list += (list.empty() ? "" : ",") + d;
    // SDL tries a comma-separated list in order, as it would its own.
    SDL_SetHint(SDL_HINT_AUDIODRIVER, list.c_str());
    spdlog::debug("audio drivers to try: {}", list);
    return true;
}

}  // namespace engine
