#pragma once
// The short code a host reads out to a friend to meet in an online match:
// 8 symbols of 5 bits (40 random bits: a guess finds one of a thousand open
// matches once in a billion tries) and one check symbol, in the Crockford
// alphabet of digits and capitals without I, L, O and U, so nothing looks or
// sounds like anything else. Shown in three groups of three ("7KQ-M2X-9CF");
// typed in any case, with or without the hyphens and spaces, with O for 0
// and I or L for 1. The check symbol (Luhn mod 32) catches every mistyped
// symbol and every swap of two neighbours but a pair of equal ones.
//
// A code names the match's topics on the broker (TopicPrefix).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace online {

inline constexpr int kCodeSymbols = 8;  // of data; a ninth is the check
inline constexpr int kCodeBits = kCodeSymbols * 5;
inline constexpr const char* kCodeAlphabet = "0123456789ABCDEFGHJKMNPQRSTVWXYZ";
inline constexpr const char* kTopicRoot = "carrom/v1/";

class MatchCode {
public:
    // A fresh code from the system's random source (or `bits`, for tests: the low 40 are used).
    static MatchCode Random();
    static MatchCode FromBits(uint64_t bits);
    // What a player typed; nothing when it is not a code (wrong length, a
    // symbol outside the alphabet, a check that fails).
    static std::optional<MatchCode> Parse(std::string_view typed);

    // The nine symbols, no hyphens: the form in topics and messages.
    const std::string& Canonical() const { return m_text; }
    // The form shown and read aloud: three groups of three.
    std::string Display() const;
    std::string TopicPrefix() const { return kTopicRoot + m_text; }
    uint64_t Bits() const { return m_bits; }
    bool operator==(const MatchCode& o) const { return m_text == o.m_text; }

private:
    MatchCode(uint64_t bits, std::string text) : m_bits(bits), m_text(std::move(text)) {}
    uint64_t m_bits = 0;
    std::string m_text;
};

// The check symbol's value for data symbols' values (Luhn mod 32).
int CheckSymbol(std::string_view symbols);

}  // namespace online
