/*
 * Owns the process's one mixer device, along with the table of taken channels and the clips
 * converted to the device's format. Open makes a single attempt and remembers the outcome until
 * Close, or a change through SetEnabled, clears it. The functions in the mixer namespace hand out
 * channels and chunks, answering -1 or null while the device is closed. Close drops both and
 * raises the generation, by which a channel number from an earlier device can be recognised.
 */
#include <SDL.h>
#include <SDL_mixer.h>
#include <spdlog/spdlog.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <utility>
#include <vector>

#include "backends/audio/Audio.h"
#include "backends/audio/AudioDrivers.h"
#include "backends/audio/Mixer.h"
#include "backends/audio/SoundRecording.h"
#include "backends/lazy/LazyLibrary.h"

namespace engine {

namespace {

struct MixerState {
    bool enabled = true;
    bool tried = false;  // Open has run since the last Close
    bool open = false;
    // Starts at 1, so a sound source whose own generation is still 0 never matches an open device.
    uint64_t generation = 1;
    int frequency = 0;
    Uint16 format = 0;
    int channels = 0;         // speakers, not mixer channels
    std::vector<bool> owned;  // per mixer channel
    // The clip is held so that its address cannot be reused by another clip
    // while the chunk made from it is cached.
    std::map<const AudioClip*, std::pair<AudioClipPtr, Mix_Chunk*>> chunks;
};

MixerState& State() {
    static MixerState state;
    return state;
}

}  // namespace

bool AudioDevice::Open() {
    MixerState& s = State();
    if (s.tried) return s.open;
    // Set before the first attempt, so a failure is remembered too and its warning is not repeated
    // on each sound.
    s.tried = true;
    if (!s.enabled) {
        spdlog::warn("audio is off: the game is silent");
        return false;
    }
    if (!LazyLibrary::Mixer().Load()) return false;  // said in the log: the game is silent
    if (!ChooseAudioDrivers()) {
        spdlog::warn("no sound device (no sound card, no sound server): the game is silent");
        return false;
    }
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        spdlog::warn("no audio ({}): the game is silent", SDL_GetError());
        return false;
    }
    if (Mix_OpenAudio(kFrequency, AUDIO_S16SYS, 2, kBufferFrames) != 0) {
        spdlog::warn("the audio device cannot be opened ({}): the game is silent", Mix_GetError());
        // Undoes the SDL_InitSubSystem above, since Close does so only for a device that opened.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    // The device may have settled on other values than those asked for; ChunkFor converts clips to
    // what is read here.
    Mix_QuerySpec(&s.frequency, &s.format, &s.channels);
    s.owned.assign(static_cast<size_t>(Mix_AllocateChannels(kInitialChannels)), false);
    s.open = true;
    // A sound recording hears the mixed output (16-bit samples only: what this device opens with).
    if (s.format == AUDIO_S16SYS)
        Mix_SetPostMix(
            [](void*, Uint8* stream, int len) {
                // SDL gives the length in bytes, the recorder takes a count of samples over both
                // speakers: 2048 bytes are 1024 shorts.
                SoundRecording::OnMixed(reinterpret_cast<const short*>(stream),
                                        len / static_cast<int>(sizeof(short)));
            },
            nullptr);
    // The mixer's chunks and SDL's audio thread go with the process, cleanly.
    static bool closeAtExit = (std::atexit([] { AudioDevice::Close(); }), true);
    (void)closeAtExit;
    spdlog::info("audio: {} Hz, {} speaker channel(s), driver {}", s.frequency, s.channels,
                 SDL_GetCurrentAudioDriver() ? SDL_GetCurrentAudioDriver() : "?");
    return true;
}

void AudioDevice::Close() {
    MixerState& s = State();
    if (s.open) {
        // Playback stops before the chunks are freed, because channels read straight from their
        // memory, and the chunks go while the mixer is still open.
        Mix_HaltChannel(-1);
        for (auto& [key, entry] : s.chunks)
            if (entry.second) Mix_FreeChunk(entry.second);
        Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    s.chunks.clear();
    s.owned.clear();
    s.open = false;
    s.tried = false;
    // Raised even when no device was open.
    ++s.generation;
}

bool AudioDevice::Available() {
    return State().open;
}

void AudioDevice::SetEnabled(bool enabled) {
    MixerState& s = State();
    if (!enabled && s.open) Close();
    // Only a real change permits a new attempt; repeating the current setting keeps Open's earlier
    // answer.
    if (enabled != s.enabled) s.tried = false;
    s.enabled = enabled;
}

bool AudioDevice::Enabled() {
    return State().enabled;
}
int AudioDevice::ChannelCount() {
    return static_cast<int>(State().owned.size());
}
int AudioDevice::CachedClipCount() {
    return static_cast<int>(State().chunks.size());
}

namespace mixer {

uint64_t Generation() {
    return State().generation;
}

// Gives out the lowest free channel, which stays taken until ReleaseChannel. When all are taken
// the mixer is doubled: with 64 owned it grows to 128 and the caller gets channel 64, the first
// new one.
int AcquireChannel() {
    MixerState& s = State();
    if (!s.open) return -1;
    for (size_t i = 0; i < s.owned.size(); ++i)
        if (!s.owned[i]) {
            s.owned[i] = true;
            return static_cast<int>(i);
        }
    size_t first = s.owned.size();
    int grown = Mix_AllocateChannels(static_cast<int>(first * 2));
    // The mixer may grant fewer than asked; one extra channel is enough to go on.
    if (grown <= static_cast<int>(first)) {
        spdlog::warn("the mixer cannot have more than {} channels; a sound source stays silent", first);
        return -1;
    }
    s.owned.resize(static_cast<size_t>(grown), false);
    s.owned[first] = true;
    return static_cast<int>(first);
}

// Ignores -1 and numbers past the end. Ownership goes by index alone, so the number must come from
// the current generation. Playback on the channel is not halted here.
void ReleaseChannel(int channel) {
    MixerState& s = State();
    if (channel >= 0 && static_cast<size_t>(channel) < s.owned.size())
        s.owned[static_cast<size_t>(channel)] = false;
}

// Converts a clip on its first use and returns the cached chunk after that. The cache keeps
// ownership: callers must not free the chunk, and it is gone after Close.
Mix_Chunk* ChunkFor(const AudioClipPtr& clip) {
    MixerState& s = State();
    if (!s.open || !clip) return nullptr;
    auto found = s.chunks.find(clip.get());
    if (found != s.chunks.end()) return found->second.second;

    Mix_Chunk* chunk = nullptr;
    SDL_AudioCVT cvt;
    // Below 0 the clip cannot be converted, 0 means it already fits the device, and 1 means a
    // conversion is needed.
    int needed = clip->Samples().empty() || clip->sampleRate <= 0
                     ? -1
                     : SDL_BuildAudioCVT(&cvt, AUDIO_S16SYS, 1, clip->sampleRate, s.format,
                                         static_cast<Uint8>(s.channels), s.frequency);
    if (needed >= 0) {
        size_t bytes = clip->Samples().size() * sizeof(int16_t);
        cvt.len = static_cast<int>(bytes);
        // SDL converts in place, so the buffer must hold the data at its largest. One second of
        // mono at 22050 Hz is 44100 bytes and becomes 176400 for 16-bit stereo at 44100 Hz.
        cvt.buf = static_cast<Uint8*>(SDL_malloc(bytes * static_cast<size_t>(needed ? cvt.len_mult : 1)));
        if (cvt.buf) {
            std::memcpy(cvt.buf, clip->Samples().data(), bytes);
            if (needed == 0 || SDL_ConvertAudio(&cvt) == 0)
                chunk = Mix_QuickLoad_RAW(cvt.buf, static_cast<Uint32>(needed ? cvt.len_cvt : cvt.len));
            if (chunk)
                chunk->allocated = 1;  // Mix_FreeChunk frees the samples too
            else
                SDL_free(cvt.buf);
        }
    }
    if (!chunk)
        spdlog::warn("the clip \"{}\" ({} samples at {} Hz) cannot be played: {}", clip->name,
                     clip->Samples().size(), clip->sampleRate,
                     clip->Samples().empty() ? "it is empty" : SDL_GetError());
    // A failure is cached too, so it is reported once.
    s.chunks.emplace(clip.get(), std::make_pair(clip, chunk));
    return chunk;
}

}  // namespace mixer

}  // namespace engine
