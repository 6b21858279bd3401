/*
 * Builds the whole WAV file in memory, a 44-byte header followed by the samples, and hands it to
 * the atomic writer in one piece. Numbers go through Put16 and Put32, which emit the low byte
 * first as RIFF requires, whatever the host's byte order.
 */
#include "backends/audio/Wav.h"

#include <spdlog/spdlog.h>

#include <cstdint>

#include "backends/os/AtomicFile.h"

namespace engine {

namespace {

void Put32(std::string& out, uint32_t v) {
    // 44100 is 0xAC44, so it comes out as 44 AC 00 00.
    for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xff);
}
void Put16(std::string& out, uint16_t v) {
    out += static_cast<char>(v & 0xff);
    out += static_cast<char>(v >> 8);
}

}  // namespace

bool WriteWav(const AudioClip& clip, const std::string& path) {
    const uint32_t dataBytes = static_cast<uint32_t>(clip.Samples().size() * 2);
    // A clip with no usable rate is written as 44100 Hz, since a rate of 0 would make the file
    // unplayable.
    const uint32_t rate = static_cast<uint32_t>(clip.sampleRate > 0 ? clip.sampleRate : 44100);
    std::string out = "RIFF";
    // The RIFF size leaves out its own 8 bytes: 4 for WAVE, 24 for the format block and 8 for the
    // data header make 36. Three samples give 6 data bytes, a size of 42 and a file of 50 bytes.
    Put32(out, 36 + dataBytes);
    out += "WAVEfmt ";
    Put32(out, 16);  // size of the format block
    Put16(out, 1);   // PCM
    Put16(out, 1);   // mono
    Put32(out, rate);
    Put32(out, rate * 2);  // bytes per second
    Put16(out, 2);         // bytes per frame
    Put16(out, 16);        // bits per sample
    out += "data";
    Put32(out, dataBytes);
    for (int16_t s : clip.Samples()) Put16(out, static_cast<uint16_t>(s));  // little-endian on every host
    std::string error;
    if (!WriteFileAtomically(path, out, &error)) {
        spdlog::warn("cannot write {}: {}", path, error);
        return false;
    }
    return true;
}

}  // namespace engine
