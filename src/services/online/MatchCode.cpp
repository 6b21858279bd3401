/*
 * Converts a match code between its 40 bits and its nine symbols. FromBits and Parse are the two
 * ways to build a code, and both leave the bits and the canonical text in agreement. Both use
 * CheckSymbol, one to append the ninth symbol and the other to test it.
 */
#include "services/online/MatchCode.h"

#include <random>

namespace online {

namespace {

constexpr int kBase = 32;

int ValueOf(char c) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    // The look-alikes a player may type for a digit.
    if (c == 'O') c = '0';
    // U has no such reading and ends as -1, like any other foreign character.
    if (c == 'I' || c == 'L') c = '1';
    for (int i = 0; i < kBase; ++i)
        if (kCodeAlphabet[i] == c) return i;
    return -1;
}

}  // namespace

int CheckSymbol(std::string_view symbols) {
    // Luhn mod N: from the right, every second value doubled and its "digits" in base N added.
    int sum = 0;
    bool twice = true;
    for (size_t i = symbols.size(); i-- > 0;) {
        int v = ValueOf(symbols[i]);
        if (twice) {
            v *= 2;
            // A doubled 20 is 40, which is 1 and 8 in base 32, so it adds 9.
            v = v / kBase + v % kBase;
        }
        sum += v;
        twice = !twice;
    }
    // The outer remainder turns 32 into 0. For "00000001" the sum is 2 and the check value 30, the
    // symbol Y.
    return (kBase - sum % kBase) % kBase;
}

MatchCode MatchCode::FromBits(uint64_t bits) {
    // Without the mask, Bits() could hold more than the text shows.
    bits &= (uint64_t{1} << kCodeBits) - 1;
    std::string text(kCodeSymbols, '0');
    for (int i = kCodeSymbols - 1; i >= 0; --i)
        text[static_cast<size_t>(i)] = kCodeAlphabet[(bits >> (5 * (kCodeSymbols - 1 - i))) & 31];
    text += kCodeAlphabet[CheckSymbol(text)];
    return MatchCode(bits, text);
}

MatchCode MatchCode::Random() {
    std::random_device device;  // the kernel's random source
    uint64_t bits = (uint64_t{device()} << 32) | device();
    return FromBits(bits);
}

std::optional<MatchCode> MatchCode::Parse(std::string_view typed) {
    std::string symbols;
    for (char c : typed) {
        if (c == '-' || c == ' ') continue;
        if (ValueOf(c) < 0) return std::nullopt;
        // Nine symbols are already held here, so a tenth ends the loop.
        if (symbols.size() > static_cast<size_t>(kCodeSymbols)) return std::nullopt;
        symbols += kCodeAlphabet[ValueOf(c)];
    }
    if (symbols.size() != static_cast<size_t>(kCodeSymbols) + 1) return std::nullopt;
    const std::string data = symbols.substr(0, kCodeSymbols);
    if (kCodeAlphabet[CheckSymbol(data)] != symbols.back()) return std::nullopt;
    uint64_t bits = 0;
    for (char c : data) bits = (bits << 5) | static_cast<uint64_t>(ValueOf(c));
    return MatchCode(bits, symbols);
}

std::string MatchCode::Display() const {
    return m_text.substr(0, 3) + "-" + m_text.substr(3, 3) + "-" + m_text.substr(6, 3);
}

}  // namespace online
