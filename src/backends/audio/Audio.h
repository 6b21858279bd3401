#pragma once
// Sound: clips of PCM samples (synthesised by the game or loaded) played on
// sound sources over SDL2_mixer. Each source owns one mixer channel, so
// playing on a source cuts off what it played before. With no audio device
// (headless runs, machines without sound) everything is silent, one warning
// is logged, and sources still keep their state, so the game logic and its
// tests behave the same.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/Component.h"

namespace engine {

struct AudioClip {
    std::string name;
    int sampleRate = 44100;
    std::vector<int16_t> samples;  // mono; unused by a clip made on demand

    // A clip made in code can instead be made on demand: `make` returns its
    // `madeCount` samples, and runs the first time they are needed (Samples():
    // the mixer converting the clip, a WAV file), so a run with no audio
    // device never makes a sound it cannot play. Length() needs only the count.
    std::function<std::vector<int16_t>()> make;
    size_t madeCount = 0;

    // The clip's samples, made first if the clip is made on demand.
    const std::vector<int16_t>& Samples() const;
    size_t SampleCount() const { return make ? madeCount : samples.size(); }
    float Length() const {
        return sampleRate > 0 ? static_cast<float>(SampleCount()) / static_cast<float>(sampleRate) : 0.0f;
    }
    // Whether an on-demand clip has been made yet (always true for the others).
    bool Made() const;

private:
    mutable std::once_flag m_makeOnce;
    mutable std::vector<int16_t> m_made;
    mutable std::atomic<bool> m_isMade{false};
};
using AudioClipPtr = std::shared_ptr<const AudioClip>;

class AudioDevice;

class SoundSource : public Component {
public:
    AudioClipPtr clip;
    float volume = 1.0f;  // 0..1
    bool mute = false;
    bool loop = false;

    void Play();  // cuts off what this source played before
    void Stop();
    bool IsPlaying() const;
    // What this source last started, for tests and the debug overlay.
    const AudioClip* LastPlayed() const { return m_lastPlayed.get(); }
    int PlayCount() const { return m_playCount; }
    // The mixer channel this source owns, -1 while it has none (nothing
    // played yet, or no device).
    int Channel() const;

    void OnDestroy() override;
    void Update() override;  // follows volume and mute changes while playing

private:
    bool HasChannel() const;
    int MixerVolume() const;  // 0..128
    double Now() const;

    AudioClipPtr m_lastPlayed;
    int m_channel = -1;
    uint64_t m_deviceGeneration = 0;  // m_channel is valid only while the device it came from is open
    int m_appliedVolume = -1;
    int m_playCount = 0;
    double m_endsAt = 0;     // real time; the source's own notion of "playing" without a device
    bool m_playing = false;  // false after Stop, true from Play on
    bool m_looping = false;  // loop as it was when Play started
};

// The process-wide mixer. Open() tries the device once; Available() tells.
// A failed or disabled Open logs one warning; later calls return the same
// answer until Close(). SoundSource::Play opens it on first use.
class AudioDevice {
public:
    static constexpr int kFrequency = 44100;
    static constexpr int kBufferFrames = 512;    // ~12 ms at 44.1 kHz
    static constexpr int kInitialChannels = 64;  // doubled when every one is owned

    static bool Open();
    // Halts every channel and frees the converted clips.
    static void Close();
    static bool Available();
    static void SetEnabled(bool enabled);  // --headless turns audio off before Open
    static bool Enabled();
    static int ChannelCount();     // allocated mixer channels, 0 without a device
    static int CachedClipCount();  // clips converted for the device so far
};

}  // namespace engine
