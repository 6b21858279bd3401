#pragma once
// FNV-1a, 64 bits: a quick hash to tell two states apart (a table's text
// form, a match's), not a guard against anyone.
#include <cstdint>
#include <string_view>

namespace engine {

inline constexpr uint64_t kFnvOffset = 14695981039346656037ull;
inline constexpr uint64_t kFnvPrime = 1099511628211ull;

// Folds bytes into a running hash (start from kFnvOffset).
inline uint64_t Fnv1a(uint64_t h, std::string_view bytes) {
    for (unsigned char c : bytes) {
        h ^= c;
        h *= kFnvPrime;
    }
    return h;
}
inline uint64_t Fnv1a(std::string_view bytes) {
    return Fnv1a(kFnvOffset, bytes);
}
// Folds a 64-bit value, lowest byte first.
inline uint64_t Fnv1a(uint64_t h, uint64_t value) {
    for (int i = 0; i < 8; ++i) {
        h ^= (value >> (8 * i)) & 0xff;
        h *= kFnvPrime;
    }
    return h;
}

}  // namespace engine
