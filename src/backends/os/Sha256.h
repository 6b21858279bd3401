#pragma once
// SHA-256 of a byte string (FIPS 180-4), for the anonymous device id. Small
// and slow enough for a few hashes per run; not for bulk data.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace engine {

std::array<uint8_t, 32> Sha256(std::string_view data);
// The digest as 64 lower-case hex digits.
std::string Sha256Hex(std::string_view data);

}  // namespace engine
