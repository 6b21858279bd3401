/*
 * Keeps the list of started sounds and the loudest mixed sample for the one live recording. Plays
 * arrive through Add on the main thread. The mixer's thread touches just the two atomics, so it
 * needs neither a lock nor the object to be alive.
 */
#include "backends/audio/SoundRecording.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <cstdlib>
#include <utility>

namespace engine {

namespace {

SoundRecording* g_current = nullptr;
// Written by the mixer's thread, read and reset by the main thread.
std::atomic<bool> g_listening{false};
std::atomic<int> g_peak{0};

}  // namespace

SoundRecording::SoundRecording() {
    assert(!g_current && "one sound recording at a time");
    g_current = this;
    // The peak is zeroed before listening starts, so a value left by an earlier recording is not
    // taken for this one's.
    g_peak = 0;
    g_listening = true;
}

SoundRecording::~SoundRecording() {
    g_listening = false;
    // Where the assert is compiled out, a second recording may have taken the place; the older one
    // must not clear it.
    if (g_current == this) g_current = nullptr;
}

std::vector<PlayedSound> SoundRecording::Audible() const {
    std::vector<PlayedSound> out;
    for (const PlayedSound& p : m_played)
        if (p.volume > 0) out.push_back(p);
    return out;
}

std::vector<PlayedSound> SoundRecording::From(const std::string& source) const {
    std::vector<PlayedSound> out;
    for (const PlayedSound& p : m_played)
        if (p.source == source) out.push_back(p);
    return out;
}

void SoundRecording::Clear() {
    m_played.clear();
    g_peak = 0;
}

int SoundRecording::OutputPeak() const {
    return g_peak.load();
}

SoundRecording* SoundRecording::Current() {
    return g_current;
}

void SoundRecording::Add(PlayedSound played) {
    m_played.push_back(std::move(played));
}

void SoundRecording::OnMixed(const short* samples, int count) {
    if (!g_listening.load(std::memory_order_relaxed)) return;
    int peak = 0;
    // Widened to int because -32768 has the magnitude 32768, which a short cannot hold.
    for (int i = 0; i < count; ++i) peak = std::max(peak, std::abs(static_cast<int>(samples[i])));
    // A failed exchange reloads seen, so the loop ends once the stored peak is at least ours. If
    // Clear writes 0 in between, a block peak of 900 is tried again against 0 and kept.
    int seen = g_peak.load(std::memory_order_relaxed);
    while (peak > seen && !g_peak.compare_exchange_weak(seen, peak)) {
    }
}

}  // namespace engine
