#pragma once
// A text in a Graphic's rectangle, and the small markup language texts use.
#include <string>
#include <vector>

#include "engine/ui/Graphic.h"

namespace engine {

// Text with <size=N>...</size> and <color=#RRGGBB>...</color> markup.
enum class TextAlign { Left, Center, Right };

class Text : public Graphic {
public:
    Text() { raycastTarget = false; }
    std::string text;
    float fontSize = 48;  // in size units; a <size=N> tag is in the same units
    float sizeUnit = 1;   // canvas units per size unit (texts whose markup names small sizes)
    bool bold = false;
    bool bestFit = false;  // shrink to fit the width of `size` instead of spilling over
    bool wrap = false;     // break lines at spaces to fit the width of `size` (before any shrinking)
    TextAlign align = TextAlign::Center;
};

struct TextRun {
    std::string text;
    float size;
    Color color;
};
// Splits markup into runs; unknown or broken tags are kept as plain text.
std::vector<TextRun> ParseMarkup(const std::string& markup, float baseSize, Color baseColor);
// The text without its tags.
std::string StripMarkup(const std::string& markup);

}  // namespace engine
