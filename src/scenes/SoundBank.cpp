#include "scenes/SoundBank.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <memory>

#include "backends/audio/Wav.h"

namespace scenes {

namespace {

// --- A small synthesiser ---------------------------------------------------
// Everything works on float signals at 44.1 kHz; a clip is finished (faded,
// peak-normalised, quantised) only at the end.

constexpr double kRate = 44100.0;
constexpr double kPi = 3.14159265358979323846;
using Signal = std::vector<float>;

Signal Silence(double seconds) {
    return Signal(static_cast<size_t>(std::lround(seconds * kRate)), 0.0f);
}
size_t SampleAt(double seconds) {
    return static_cast<size_t>(std::lround(std::max(0.0, seconds) * kRate));
}

// A linear rise over `attack` seconds, then an exponential fall: after each
// `decay` seconds the level is 1/e of what it was.
double Envelope(double t, double attack, double decay) {
    if (t < 0) return 0;
    if (t < attack) return t / attack;
    return std::exp(-(t - attack) / decay);
}

// White noise in -1..1 (xorshift32): a fixed seed fixes every sample.
class Noise {
public:
    explicit Noise(uint32_t seed) : m_state(seed ? seed : 1) {}
    float Next() {
        m_state ^= m_state << 13;
        m_state ^= m_state >> 17;
        m_state ^= m_state << 5;
        return static_cast<float>((m_state >> 8) * (2.0 / 16777216.0) - 1.0);
    }

private:
    uint32_t m_state;
};

// Second-order filters after the well-known audio-EQ cookbook formulas.
class Biquad {
public:
    // Peak gain 1 at `freq`; bandwidth freq / q.
    static Biquad BandPass(double freq, double q) {
        auto [w, alpha] = Terms(freq, q);
        return Biquad(alpha, 0, -alpha, 1 + alpha, -2 * std::cos(w), 1 - alpha);
    }
    static Biquad LowPass(double freq, double q = 0.7071) {
        auto [w, alpha] = Terms(freq, q);
        double c = std::cos(w);
        return Biquad((1 - c) / 2, 1 - c, (1 - c) / 2, 1 + alpha, -2 * c, 1 - alpha);
    }
    static Biquad HighPass(double freq, double q = 0.7071) {
        auto [w, alpha] = Terms(freq, q);
        double c = std::cos(w);
        return Biquad((1 + c) / 2, -(1 + c), (1 + c) / 2, 1 + alpha, -2 * c, 1 - alpha);
    }
    // New coefficients, same state: for filters that sweep.
    void Retune(const Biquad& other) {
        m_b0 = other.m_b0, m_b1 = other.m_b1, m_b2 = other.m_b2, m_a1 = other.m_a1, m_a2 = other.m_a2;
    }
    float Process(float x) {
        double y = m_b0 * x + m_z1;
        m_z1 = m_b1 * x - m_a1 * y + m_z2;
        m_z2 = m_b2 * x - m_a2 * y;
        return static_cast<float>(y);
    }

private:
    Biquad(double b0, double b1, double b2, double a0, double a1, double a2)
        : m_b0(b0 / a0), m_b1(b1 / a0), m_b2(b2 / a0), m_a1(a1 / a0), m_a2(a2 / a0) {}
    static std::pair<double, double> Terms(double freq, double q) {
        double w = 2 * kPi * std::min(freq, kRate * 0.45) / kRate;
        return {w, std::sin(w) / (2 * q)};
    }
    double m_b0, m_b1, m_b2, m_a1, m_a2;
    double m_z1 = 0, m_z2 = 0;
};

// Adds `part` scaled so that its own peak is `amp`, starting at `start` s.
void MixIn(Signal& s, const Signal& part, double start, float amp) {
    float peak = 0;
    for (float x : part) peak = std::max(peak, std::fabs(x));
    if (peak <= 0) return;
    size_t at = SampleAt(start);
    for (size_t i = 0; i < part.size() && at + i < s.size(); ++i) s[at + i] += part[i] * amp / peak;
}

// A tone gliding exponentially from f0 to f1 Hz over `length` s, with
// overtones (`partials`, 1 = the fundamental's level), an attack/decay
// envelope and a 15 ms release at the end of the note.
void AddTone(Signal& s, double start, double length, double f0, double f1, float amp, double attack,
             double decay, std::initializer_list<float> partials = {1.0f}) {
    Signal part(SampleAt(length));
    double phase = 0;
    for (size_t i = 0; i < part.size(); ++i) {
        double t = i / kRate;
        double f = f0 * std::pow(f1 / f0, t / length);
        double release = std::min(1.0, (length - t) / 0.015);
        double v = 0;
        int k = 1;
        for (float p : partials) {
            if (k * f < 18000) v += p * std::sin(k * phase);  // nothing near Nyquist
            ++k;
        }
        part[i] = static_cast<float>(v * Envelope(t, attack, decay) * release);
        phase += 2 * kPi * f / kRate;
    }
    MixIn(s, part, start, amp);
}

// A bell: inharmonic partials, the higher ones dying sooner.
void AddBell(Signal& s, double start, double f, float amp) {
    struct Partial {
        double ratio, level, decay;
    };
    static const Partial kPartials[] = {
        {1.0, 1.0, 0.45}, {2.0, 0.55, 0.30}, {2.76, 0.45, 0.22}, {5.40, 0.25, 0.10}, {8.93, 0.12, 0.05}};
    Signal part(SampleAt(std::min(1.5, s.size() / kRate - start)));
    for (size_t i = 0; i < part.size(); ++i) {
        double t = i / kRate, v = 0;
        for (const Partial& p : kPartials)
            if (f * p.ratio < 18000)
                v += p.level * std::sin(2 * kPi * f * p.ratio * t) * Envelope(t, 0.002, p.decay);
        part[i] = static_cast<float>(v);
    }
    MixIn(s, part, start, amp);
}

// A struck wooden body: a noise burst of about `burst` s rings resonant
// modes; `ring` is a mode's 1/e time, so its band-pass Q is pi * f * ring.
// `click` adds the bright burst itself, the contact of the hit.
struct Mode {
    double freq, ring;
    float gain;
};
void AddKnock(Signal& s, double start, double burst, std::initializer_list<Mode> modes, float amp,
              uint32_t seed, float click = 0.15f) {
    double longest = 0;
    for (const Mode& m : modes) longest = std::max(longest, m.ring);
    Signal excitation(SampleAt(std::min(7 * longest + 5 * burst, s.size() / kRate - start)));
    Noise noise(seed);
    for (size_t i = 0; i < excitation.size() && i < SampleAt(5 * burst); ++i)
        excitation[i] = noise.Next() * static_cast<float>(std::exp(-(i / kRate) / burst));
    for (const Mode& m : modes) {
        Biquad band = Biquad::BandPass(m.freq, kPi * m.freq * m.ring);
        Signal ringing(excitation.size());
        for (size_t i = 0; i < ringing.size(); ++i) ringing[i] = band.Process(excitation[i]);
        MixIn(s, ringing, start, amp * m.gain);
    }
    if (click > 0) {
        Biquad bright = Biquad::HighPass(2000);
        Signal contact(excitation.size());
        for (size_t i = 0; i < contact.size(); ++i) contact[i] = bright.Process(excitation[i]);
        MixIn(s, contact, start, amp * click);
    }
}

// Noise through a band-pass whose centre glides from f0 to f1 Hz: swooshes,
// slides, the rustle of a pocket's net.
void AddNoise(Signal& s, double start, double length, double f0, double f1, double q, float amp,
              double attack, double decay, uint32_t seed) {
    Signal part(SampleAt(length));
    Noise noise(seed);
    Biquad band = Biquad::BandPass(f0, q);
    for (size_t i = 0; i < part.size(); ++i) {
        double t = i / kRate;
        if (i % 32 == 0) band.Retune(Biquad::BandPass(f0 * std::pow(f1 / f0, t / length), q));
        double release = std::min(1.0, (length - t) / 0.02);
        part[i] = band.Process(noise.Next()) * static_cast<float>(Envelope(t, attack, decay) * release);
    }
    MixIn(s, part, start, amp);
}

void LowPass(Signal& s, double freq) {
    Biquad lp = Biquad::LowPass(freq);
    for (float& x : s) x = lp.Process(x);
}

// Fades (1 ms in, 10 ms out), then the peak to `peakDb` dBFS, then 16 bits.
std::vector<int16_t> Finish(Signal s, double peakDb) {
    const size_t in = std::min(s.size(), SampleAt(0.001)), out = std::min(s.size(), SampleAt(0.010));
    for (size_t i = 0; i < in; ++i) s[i] *= static_cast<float>(i) / in;
    for (size_t i = 0; i < out; ++i) s[s.size() - 1 - i] *= static_cast<float>(i) / out;
    float peak = 0;
    for (float x : s) peak = std::max(peak, std::fabs(x));
    const double gain = peak > 0 ? std::pow(10.0, peakDb / 20.0) / peak : 0.0;
    std::vector<int16_t> samples;
    samples.reserve(s.size());
    for (float x : s)
        samples.push_back(static_cast<int16_t>(std::clamp(std::lround(x * gain * 32767.0), -32767L, 32767L)));
    return samples;
}

// --- The sounds --------------------------------------------------------------

void ButtonTap(Signal& s) {
    AddKnock(s, 0, 0.0008, {{1250, 0.012, 1.0f}, {2300, 0.007, 0.55f}, {3600, 0.004, 0.3f}}, 1.0f, 11, 0.1f);
    LowPass(s, 5000);  // soft: no hard edge on the contact
}

void StrikerShot(Signal& s) {
    AddKnock(s, 0, 0.0005, {{1500, 0.006, 0.5f}, {3100, 0.004, 0.35f}}, 0.9f, 21,
             0.6f);                                                     // the finger's flick
    AddTone(s, 0.002, 0.2, 150, 90, 0.8f, 0.002, 0.035, {1.0f, 0.3f});  // the disc's thud
    AddKnock(s, 0.002, 0.002, {{420, 0.025, 0.6f}, {880, 0.012, 0.3f}}, 0.6f, 22, 0.0f);
}

void UnusedClick(Signal& s) {
    AddKnock(s, 0, 0.001, {{900, 0.006, 1.0f}, {1800, 0.004, 0.4f}}, 1.0f, 31, 0.05f);
    LowPass(s, 3000);
}

void StrikerPocketed(Signal& s) {
    AddKnock(s, 0, 0.002, {{190, 0.05, 1.0f}, {410, 0.03, 0.6f}, {760, 0.015, 0.3f}}, 0.7f, 41,
             0.1f);                                                         // the rim
    AddTone(s, 0.01, 0.3, 85, 55, 1.0f, 0.004, 0.08, {1.0f, 0.4f, 0.15f});  // hollow fall into the pocket
    AddNoise(s, 0.03, 0.38, 900, 500, 0.8, 0.35f, 0.02, 0.12, 42);          // the net catching it
}

void StrikerHitsPiece(Signal& s) {
    AddKnock(s, 0, 0.0005,
             {{2100, 0.018, 1.0f}, {3300, 0.012, 0.7f}, {4700, 0.008, 0.5f}, {6200, 0.005, 0.3f}}, 1.0f, 51,
             0.4f);
}

void MatchWon(Signal& s) {
    const double notes[] = {523.25, 659.25, 783.99, 1046.50};  // C5 E5 G5 C6
    const std::initializer_list<float> brass = {1.0f, 0.55f, 0.35f, 0.22f, 0.12f, 0.06f};
    for (int i = 0; i < 4; ++i) AddTone(s, 0.12 * i, 0.16, notes[i], notes[i], 0.55f, 0.008, 0.12, brass);
    for (double f : notes) AddTone(s, 0.5, 1.05, f, f * 1.001, 0.45f, 0.012, 0.45, brass);  // the final chord
}

void PopUp(Signal& s, bool opens) {
    double lo = 480, hi = 1400;
    AddTone(s, 0, 0.16, opens ? lo : hi, opens ? hi : lo, 1.0f, 0.01, 0.07, {1.0f, 0.2f});
    AddNoise(s, 0, 0.17, opens ? 900 : 3200, opens ? 3200 : 900, 1.5, 0.35f, 0.04, 0.06, opens ? 61 : 71);
}

void PieceReturns(Signal& s) {
    AddNoise(s, 0, 0.17, 2600, 4200, 1.2, 0.6f, 0.07, 0.06, 81);  // the slide across the board
    AddKnock(s, 0.17, 0.0008, {{1600, 0.01, 1.0f}, {2800, 0.006, 0.5f}}, 0.8f, 82, 0.15f);  // settling
}

void QueenWon(Signal& s) {
    AddBell(s, 0.0, 1318.5, 0.8f);   // E6
    AddBell(s, 0.12, 1568.0, 0.8f);  // G6
    AddBell(s, 0.24, 2093.0, 0.9f);  // C7
}

void Foul(Signal& s) {
    const std::initializer_list<float> buzz = {1.0f,  0.0f, 0.4f, 0.0f,
                                               0.25f, 0.0f, 0.15f};  // odd: square-ish
    AddTone(s, 0, 0.2, 392, 385, 1.0f, 0.015, 0.4, buzz);            // "uh"
    AddTone(s, 0.24, 0.34, 311, 300, 1.0f, 0.015, 0.4, buzz);        // "oh", a third lower
    LowPass(s, 2500);
}

void StrikerHitsBorder(Signal& s) {
    AddKnock(s, 0, 0.0025, {{150, 0.06, 1.0f}, {330, 0.04, 0.7f}, {620, 0.025, 0.5f}, {1050, 0.012, 0.3f}},
             1.0f, 91, 0.08f);
    AddTone(s, 0.001, 0.15, 110, 95, 0.5f, 0.003, 0.04);
}

void PieceHitsBorder(Signal& s) {
    AddKnock(s, 0, 0.0015,
             {{300, 0.035, 1.0f}, {680, 0.022, 0.7f}, {1200, 0.012, 0.45f}, {2000, 0.007, 0.25f}}, 1.0f, 101,
             0.12f);
}

void PieceHitsPiece(Signal& s) {
    AddKnock(s, 0, 0.0004, {{3000, 0.010, 1.0f}, {4500, 0.007, 0.6f}, {6500, 0.004, 0.35f}}, 1.0f, 111,
             0.35f);
}

void PiecePocketed(Signal& s) {
    AddTone(s, 0, 0.2, 100, 65, 1.0f, 0.004, 0.06, {1.0f, 0.3f});
    AddNoise(s, 0.02, 0.26, 700, 400, 0.8, 0.3f, 0.02, 0.09, 121);
    LowPass(s, 3000);  // soft: a piece is lighter than the striker and lands in cloth
}

// A sound: its name, its length, its peak level and what it is made of. The
// recipe writes into a silent signal of that length.
struct Recipe {
    const char* name;
    double seconds;
    void (*make)(Signal&);
    double peakDb = -3.0;
};

// The clip is made the first time its samples are needed (the mixer, a WAV
// file): a run without an audio device never synthesises a sound.
engine::AudioClipPtr OnDemand(const Recipe& r) {
    auto clip = std::make_shared<engine::AudioClip>();
    clip->name = r.name;
    clip->sampleRate = static_cast<int>(kRate);
    clip->madeCount = SampleAt(r.seconds);
    clip->make = [r] {
        Signal s = Silence(r.seconds);
        r.make(s);
        return Finish(std::move(s), r.peakDb);
    };
    return clip;
}

std::vector<engine::AudioClipPtr> OnDemand(std::initializer_list<Recipe> recipes) {
    std::vector<engine::AudioClipPtr> clips;
    for (const Recipe& r : recipes) clips.push_back(OnDemand(r));
    return clips;
}

}  // namespace

SoundBank BuildSoundBank() {
    SoundBank bank;
    // In SoundClip order.
    bank.clips = OnDemand({
        {"button_tap", 0.09, ButtonTap},
        {"striker_shot", 0.22, StrikerShot},
        {"unused_click", 0.06, UnusedClick, -12.0},
        {"striker_pocketed", 0.45, StrikerPocketed},
        {"striker_hits_piece", 0.12, StrikerHitsPiece},
        {"match_won", 1.55, MatchWon},
        {"popup_opens", 0.18, [](Signal& s) { PopUp(s, true); }},
        {"popup_closes", 0.18, [](Signal& s) { PopUp(s, false); }},
        {"piece_returns", 0.28, PieceReturns},
        {"queen_won", 1.2, QueenWon},
        {"foul", 0.6, Foul},
    });
    bank.borderClips = OnDemand({
        {"striker_hits_border", 0.3, StrikerHitsBorder},
        {"piece_hits_border", 0.2, PieceHitsBorder},
    });
    bank.tokanClips = OnDemand({
        {"piece_hits_piece", 0.07, PieceHitsPiece},
        {"piece_pocketed", 0.3, PiecePocketed},
    });
    return bank;
}

SoundBank& Sounds() {
    static SoundBank bank = BuildSoundBank();
    return bank;
}

bool WriteSoundBankWavs(const SoundBank& bank, const std::string& folder) {
    for (const auto* list : {&bank.clips, &bank.borderClips, &bank.tokanClips})
        for (const auto& clip : *list)
            if (!engine::WriteWav(*clip, folder + "/" + clip->name + ".wav")) return false;
    return true;
}

}  // namespace scenes
