#pragma once
// Text to pixels with SDL2_ttf: DejaVu Sans (regular and bold) found through
// fontconfig, opened once per pixel size. Markup runs keep their sizes and
// colours; lines break at '\n' and are aligned against each other.
#include <SDL.h>
#include <SDL_ttf.h>

#include <array>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "engine/ui/Graphic.h"
#include "engine/ui/Text.h"

namespace engine {

class FontLibrary {
public:
    FontLibrary();
    ~FontLibrary();
    FontLibrary(const FontLibrary&) = delete;
    FontLibrary& operator=(const FontLibrary&) = delete;

    // A font of this pixel size (1..512); null when no font can be opened.
    TTF_Font* Get(bool bold, int pixelSize);
    // The font files fontconfig picks for the family, regular and bold
    // (looked up once per process, when the first library is made).
    static std::array<std::string, 2> FindFontFiles();
    // Closes the least recently used sizes beyond `keep`. Fonts handed out
    // are valid until the next Trim: the renderer calls it between frames, so
    // a window resized again and again does not keep every size it passed.
    void Trim(size_t keep);
    size_t OpenFonts() const { return m_fonts.size(); }

private:
    struct OpenFont {
        TTF_Font* font = nullptr;
        uint64_t lastUse = 0;
    };
    std::string m_files[2];
    bool m_warned[2] = {false, false};
    std::map<std::pair<bool, int>, OpenFont> m_fonts;
    uint64_t m_uses = 0;
    bool m_ttfStarted = false;
};

// The text laid out and drawn at `scale` pixels per canvas unit, in straight
// RGBA (SDL_PIXELFORMAT_RGBA32), each run in its own size and colour. The
// surface is as big as the text's lines; null when there is nothing to draw.
SDL_Surface* RenderTextSurface(FontLibrary& fonts, const std::string& markup, float fontSize, bool bold,
                               TextAlign align, Color baseColor, float scale);

// The text with its lines broken further at spaces, so that each is at most
// `widthPixels` wide when drawn at `scale` (a word wider than that keeps a
// line of its own). A text that fits is returned as it is.
std::string WrapToWidth(FontLibrary& fonts, const std::string& markup, float fontSize, bool bold, float scale,
                        float widthPixels);

}  // namespace engine
