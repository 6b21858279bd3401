// Match codes: what a player types is read back to the same code, the check
// symbol catches the mistakes people make, and codes are random enough.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "services/online/MatchCode.h"

namespace {

using online::MatchCode;

// Forty bits at five bits a symbol make eight symbols, and the check symbol is the ninth. Display
// adds two hyphens, hence 11 characters.
TEST(MatchCodeTest, ATypedCodeReadsBackInEveryFormAPlayerUses) {
    const MatchCode code = MatchCode::FromBits(0x12'3456'789AULL);
    ASSERT_EQ(code.Canonical().size(), 9u);
    EXPECT_EQ(code.Display().size(), 11u);
    EXPECT_EQ(code.Display()[3], '-');
    EXPECT_EQ(code.TopicPrefix(), "carrom/v1/" + code.Canonical());
    std::string lower;
    // The cast to unsigned char is needed because tolower is undefined for negative char values.
    for (char c : code.Canonical()) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    struct Case {
        const char* name;
        std::string typed;
    } cases[] = {
        {.name = "as shown", .typed = code.Display()},
        {.name = "without hyphens", .typed = code.Canonical()},
        {.name = "lower case", .typed = lower},
        {.name = "spaces instead of hyphens",
         .typed = code.Canonical().substr(0, 3) + " " + code.Canonical().substr(3, 3) + " " +
                  code.Canonical().substr(6)},
    };
    for (const Case& c : cases) {
        auto read = MatchCode::Parse(c.typed);
        ASSERT_TRUE(read) << c.name << ": " << c.typed;
        EXPECT_EQ(*read, code) << c.name;
        EXPECT_EQ(read->Bits(), code.Bits()) << c.name;
    }
    // Look-alike letters stand for the digits.
    const MatchCode zeros = MatchCode::FromBits(0);
    std::string typed = zeros.Canonical();
    typed[0] = 'O';
    typed[1] = 'o';
    EXPECT_EQ(MatchCode::Parse(typed), zeros);
    // Bits 0, 5, 10 and so on up to 35 are set, so each of the eight five-bit groups is worth 1.
    const MatchCode ones = MatchCode::FromBits(0x08'4210'8421ULL);  // every symbol 1
    typed = ones.Canonical();
    typed[0] = 'I';
    typed[1] = 'l';
    EXPECT_EQ(MatchCode::Parse(typed), ones) << ones.Canonical();
}

TEST(MatchCodeTest, EveryMistypedSymbolIsCaughtAndNeighbourSwapsAlmostAlways) {
    const std::string alphabet = online::kCodeAlphabet;
    int swapsMissed = 0, swaps = 0;
    for (uint64_t seed = 1; seed < 200; ++seed) {
        // The unsigned product wraps modulo 2^64, which is well defined, and spreads small seeds
        // over the high bits as well.
        const MatchCode code = MatchCode::FromBits(seed * 0x9E3779B97F4A7C15ULL);
        const std::string text = code.Canonical();
        for (size_t at = 0; at < text.size(); ++at) {
            for (char other : alphabet) {
                // Putting the same symbol back would leave a valid code. The other 31 symbols at
                // each of 9 places give 279 typos a code.
                if (other == text[at]) continue;
                std::string typo = text;
                typo[at] = other;
                EXPECT_FALSE(MatchCode::Parse(typo)) << text << " read as " << typo;
            }
            // Swapping two equal neighbours changes nothing, so such pairs are not counted.
            if (at + 1 < text.size() && text[at] != text[at + 1]) {
                std::string swapped = text;
                std::swap(swapped[at], swapped[at + 1]);
                ++swaps;
                if (MatchCode::Parse(swapped)) ++swapsMissed;
            }
        }
    }
    // Luhn mod 32 misses only the swap of the symbols worth 0 and 31 ("0" and "Z").
    EXPECT_LE(swapsMissed * 100, swaps) << swapsMissed << " of " << swaps;
}

TEST(MatchCodeTest, NotACodeIsRefused) {
    const std::string good = MatchCode::FromBits(77).Canonical();
    // These cover a missing check symbol, a tenth symbol, a character outside the alphabet, and a
    // topic wildcard in a string as long as a displayed code.
    for (std::string bad : {std::string(), good.substr(0, 8), good + "0", std::string("ABC-DEF-GHU"),
                            good.substr(0, 8) + "!", std::string("carrom/v1/#"), std::string(200, 'A')})
        EXPECT_FALSE(MatchCode::Parse(bad)) << bad;
}

TEST(MatchCodeTest, RandomCodesDifferAndUseAllFortyBits) {
    std::set<std::string> seen;
    uint64_t ored = 0;
    for (int i = 0; i < 200; ++i) {
        const MatchCode code = MatchCode::Random();
        seen.insert(code.Canonical());
        // A bit that Random leaves at 0 in each of the 200 codes stays 0 here.
        ored |= code.Bits();
        EXPECT_EQ(MatchCode::Parse(code.Display()), code);
    }
    EXPECT_EQ(seen.size(), 200u);
    // Equality also fails if a bit above the fortieth is ever set.
    EXPECT_EQ(ored, (uint64_t{1} << online::kCodeBits) - 1);
}

}  // namespace
