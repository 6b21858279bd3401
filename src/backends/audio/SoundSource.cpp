/*
 * Plays one clip at a time for an object, on a mixer channel acquired at the first play and kept
 * until the object is destroyed. Play records its state first and only then turns to the device,
 * so a game without sound still sees sources start and end, timed by the engine's clock. Every use
 * of the channel goes through HasChannel, since a number from before the device was closed may now
 * belong to another source. Update carries later volume changes to the mixer.
 */
#include <SDL_mixer.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <cmath>

#include "backends/audio/Audio.h"
#include "backends/audio/Mixer.h"
#include "backends/audio/SoundRecording.h"
#include "engine/Engine.h"

namespace engine {

double SoundSource::Now() const {
    Object* o = GetObjectPtr();
    return o ? o->GetEngine().GetTime().realTime : 0.0;
}

bool SoundSource::HasChannel() const {
    return m_channel >= 0 && m_deviceGeneration == mixer::Generation() && AudioDevice::Available();
}

int SoundSource::Channel() const {
    return HasChannel() ? m_channel : -1;
}

int SoundSource::MixerVolume() const {
    // Written as a negated comparison because NaN fails every comparison; volume <= 0 would let it
    // through to lround.
    if (mute || !(volume > 0.0f)) return 0;  // NaN counts as silent
    // Scales to the mixer's 0..128: 0.5 gives 64, 3.0 is capped to 128, and 0.003 rounds to 0,
    // which Play records as silent.
    return static_cast<int>(std::lround(std::min(volume, 1.0f) * MIX_MAX_VOLUME));
}

void SoundSource::Play() {
    if (!clip) {
        spdlog::warn("sound source on \"{}\" has no clip to play", GetObjectPtr() ? GetObject().name : "?");
        Stop();
        return;
    }
    m_lastPlayed = clip;
    ++m_playCount;
    m_playing = true;
    m_looping = loop;
    // Used by IsPlaying only when there is no channel: a clip of length 1.5 started at 10.0 counts
    // as playing until 11.5.
    m_endsAt = Now() + clip->Length();
    if (SoundRecording* recording = SoundRecording::Current())
        recording->Add({clip->name, GetObjectPtr() ? GetObject().name : std::string(),
                        MixerVolume() > 0 ? std::min(volume, 1.0f) : 0.0f});

    if (!AudioDevice::Open()) return;  // silent, but the state above is kept
    if (!HasChannel()) {
        m_channel = mixer::AcquireChannel();
        m_deviceGeneration = mixer::Generation();
        if (m_channel < 0) return;
    }
    Mix_Chunk* chunk = mixer::ChunkFor(clip);
    if (!chunk) {
        // The channel may still be sounding the previous clip, which this play was to replace.
        Mix_HaltChannel(m_channel);
        return;
    }
    // Set before the start, because a channel keeps the volume it last had, perhaps another
    // source's.
    m_appliedVolume = MixerVolume();
    Mix_Volume(m_channel, m_appliedVolume);
    // Playing on our own channel replaces what it played before.
    if (Mix_PlayChannel(m_channel, chunk, m_looping ? -1 : 0) < 0)
        spdlog::debug("clip \"{}\" not started: {}", clip->name, Mix_GetError());
}

void SoundSource::Stop() {
    m_playing = false;
    if (HasChannel()) Mix_HaltChannel(m_channel);
}

bool SoundSource::IsPlaying() const {
    if (!m_playing || !m_lastPlayed) return false;
    // With a channel the mixer's answer counts, so a clip that could not be started reads as not
    // playing at once.
    if (HasChannel()) return Mix_Playing(m_channel) != 0;
    return m_looping || Now() < m_endsAt;
}

void SoundSource::Update() {
    if (!HasChannel()) return;
    int wanted = MixerVolume();
    if (wanted != m_appliedVolume) {
        Mix_Volume(m_channel, wanted);
        m_appliedVolume = wanted;
    }
}

void SoundSource::OnDestroy() {
    // Halted before release, so the channel's next owner gets it quiet. A channel of an older
    // generation is left alone, and the -1 below makes a second call harmless.
    if (HasChannel()) {
        Mix_HaltChannel(m_channel);
        mixer::ReleaseChannel(m_channel);
    }
    m_channel = -1;
    m_playing = false;
}

}  // namespace engine
