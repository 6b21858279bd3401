#pragma once
// Between AudioDevice and SoundSource: channel ownership and the per-clip
// converted chunks. Not for game code.
#include <cstdint>

#include "backends/audio/Audio.h"

struct Mix_Chunk;

namespace engine::mixer {

// Bumped by every Close: a channel number from an older generation means nothing.
uint64_t Generation();
// A channel no other source owns (the mixer grows when all are owned); -1 without a device.
int AcquireChannel();
void ReleaseChannel(int channel);
// The clip in the device's format, converted on first use; null when it cannot be played.
Mix_Chunk* ChunkFor(const AudioClipPtr& clip);

}  // namespace engine::mixer
