#pragma once
// A clip as a 16-bit mono PCM WAV file, for listening to synthesised sounds
// outside the game and checking them with ordinary tools.
#include <string>

#include "backends/audio/Audio.h"

namespace engine {

// False (and a warning) when the file cannot be written.
bool WriteWav(const AudioClip& clip, const std::string& path);

}  // namespace engine
