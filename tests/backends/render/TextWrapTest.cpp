// Breaking a text into lines that fit a width: at spaces, greedily, keeping
// the lines it already had, and never splitting a word.
#include <SDL.h>
#include <gtest/gtest.h>

#include "backends/render/TextRaster.h"

namespace {

// Measures by drawing: the text is rendered with the same size, flag and scale (40, true, 1) that
// the test passes to WrapToWidth, and the surface's width is the answer. The widths in the cases
// are built from it, so they follow whatever font is loaded. No surface counts as 0.
float WidthOf(engine::FontLibrary& fonts, const std::string& text) {
    SDL_Surface* s =
        engine::RenderTextSurface(fonts, text, 40, true, engine::TextAlign::Left, engine::Color::White(), 1);
    const float w = s ? static_cast<float>(s->w) : 0;
    if (s) SDL_FreeSurface(s);
    return w;
}

}  // namespace

TEST(TextWrap, LinesBreakAtSpacesToFitTheWidth) {
    engine::FontLibrary fonts;
    const std::string message = "Watch the video ad to get the new striker!";
    const float whole = WidthOf(fonts, message);
    // Most widths below are fractions of this one, so 0 would make the cases meaningless; the
    // assert stops the test first.
    ASSERT_GT(whole, 0) << "no font";
    const struct {
        const char* name;
        std::string text;
        float width;
        std::string wrapped;
    } cases[] = {
        {"fits: as it is", message, whole + 1, message},
        {"in two", message, whole * 0.6f, "Watch the video ad to\nget the new striker!"},
        {"its own lines kept, each wrapped", "Watch the video ad\nto get the new striker!", whole * 0.45f,
         "Watch the video\nad\nto get the new\nstriker!"},
        {"a word wider than the width keeps a line of its own", "a extraordinarily b", WidthOf(fonts, "a b"),
         "a\nextraordinarily\nb"},
        {"empty", "", 10, ""},
    };
    for (const auto& c : cases) {
        const std::string got = engine::WrapToWidth(fonts, c.text, 40, true, 1, c.width);
        EXPECT_EQ(got, c.wrapped) << c.name;
        // Besides the exact text, each line of the result is measured again. Only lines with a
        // space are held to the width: a single word that is too wide has nowhere to break.
        size_t start = 0;
        while (start <= got.size()) {
            const size_t nl = got.find('\n', start);
            const std::string line =
                got.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
            if (line.find(' ') != std::string::npos) {
                EXPECT_LE(WidthOf(fonts, line), c.width) << c.name << ": " << line;
            }
            if (nl == std::string::npos) break;
            start = nl + 1;
        }
    }
}
