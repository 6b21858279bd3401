#pragma once
// The seedable random source of the game. Whole numbers exclude the upper
// bound (Range(0, 100) gives 0..99); reals include both bounds. The mapping
// from the generator's output is our own, so a seed replays the same draws
// on every platform and standard library.
#include <cstdint>
#include <random>

namespace engine {

class Random {
public:
    explicit Random(uint64_t seed = 1) { Seed(seed); }
    void Seed(uint64_t seed) {
        m_gen.seed(seed);
        m_seed = seed;
    }
    uint64_t CurrentSeed() const { return m_seed; }
    // lo..hi-1; lo when hi <= lo.
    int Range(int lo, int hi) {
        if (hi <= lo) return lo;
        uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(hi) - lo);
        return static_cast<int>(lo + static_cast<int64_t>((static_cast<uint64_t>(m_gen()) * span) >> 32));
    }
    // lo..hi, both included.
    float Range(float lo, float hi) { return lo + (hi - lo) * Value(); }
    // 0..1, both included.
    float Value() { return static_cast<float>(static_cast<double>(m_gen()) / 4294967295.0); }

private:
    std::mt19937 m_gen;
    uint64_t m_seed = 1;
};

}  // namespace engine
