#pragma once
// A recording of what the game plays, for tests and diagnostics. While one is
// alive, every SoundSource::Play is kept in order (the clip, the source's
// object, the volume the mixer starts it at), with or without a device, and,
// while the device is open, the loudest sample of the device's mixed output:
// what reached the speakers, so "silent" can be asserted as silence and not
// only as "no play was asked for".
#include <string>
#include <vector>

namespace engine {

struct PlayedSound {
    std::string clip;    // the clip's name
    std::string source;  // the name of the source's object
    float volume = 0;    // 0..1 as the mixer starts it: 0 when the source is muted
};

class SoundRecording {
public:
    // One recording at a time, made and read on the main thread.
    SoundRecording();
    ~SoundRecording();
    SoundRecording(const SoundRecording&) = delete;
    SoundRecording& operator=(const SoundRecording&) = delete;

    const std::vector<PlayedSound>& Played() const { return m_played; }
    // The plays that can be heard (volume above 0).
    std::vector<PlayedSound> Audible() const;
    // The plays of the sources on objects of this name.
    std::vector<PlayedSound> From(const std::string& source) const;
    // Forgets what was recorded so far, the output's peak too.
    void Clear();
    // The loudest sample (0..32768) the open device has mixed since the recording
    // began or was cleared; 0 when no device is open.
    int OutputPeak() const;

    // The recording that runs now, null when none.
    static SoundRecording* Current();
    void Add(PlayedSound played);

    // The device's mixed output, 16-bit samples (the mixer's thread calls it).
    static void OnMixed(const short* samples, int count);

private:
    std::vector<PlayedSound> m_played;
};

}  // namespace engine
