#pragma once
// The game's sounds, made in code (no sample files): 44.1 kHz mono clips,
// peaks at about -3 dBFS, soft edges so nothing clicks on start or stop. Each
// clip's samples are made the first time they are needed, so a run without an
// audio device never synthesises anything.
#include <string>
#include <vector>

#include "backends/audio/Audio.h"
#include "ids/SoundId.h"

namespace scenes {

struct SoundBank {
    std::vector<engine::AudioClipPtr> clips;        // by SoundId
    std::vector<engine::AudioClipPtr> borderClips;  // by BorderSoundId
    std::vector<engine::AudioClipPtr> tokanClips;   // by TokanSoundId
};

// The bank of this process; each clip synthesises itself on first use.
SoundBank& Sounds();
// A fresh synthesis; the same samples every time (the noise has fixed seeds).
SoundBank BuildSoundBank();
// Every clip as <folder>/<clip name>.wav, for listening and checking with
// audio tools. False when a file cannot be written.
bool WriteSoundBankWavs(const SoundBank& bank, const std::string& folder);

}  // namespace scenes
