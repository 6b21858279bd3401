/*
 * Lays out marked-up text in lines, draws it into an SDL surface and breaks long lines to a pixel
 * width. FontLibrary opens a font the first time a weight and size are asked for and hands out the
 * same pointer afterwards. RenderTextSurface first measures the runs into lines of pieces, then
 * draws them, so no Trim may come between the two passes. WrapToWidth measures by rendering each
 * candidate line through RenderTextSurface, so its widths are those of the drawn text.
 */
#include "backends/render/TextRaster.h"

#include <fontconfig/fontconfig.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace engine {

namespace {

constexpr const char* kFallbackFiles[2] = {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                                           "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"};

// The part of one run that falls on one line. The font is borrowed from the FontLibrary, which
// closes it.
struct Piece {
    TTF_Font* font;
    std::string text;
    SDL_Color color;
    int width = 0;
};

// Ascent, descent and skip are the largest of any font on the line, so mixed sizes share a
// baseline. A skip of 0 marks a line that no run has reached.
struct Line {
    std::vector<Piece> pieces;
    int width = 0, ascent = 0, descent = 0, skip = 0;
};

// Clamping first keeps the cast in range; 0.5 becomes 127.5 and rounds to 128.
uint8_t Byte(float v) {
    return static_cast<uint8_t>(std::lround(Clamp01(v) * 255.0f));
}

}  // namespace

std::array<std::string, 2> FontLibrary::FindFontFiles() {
    // A private configuration, destroyed after the look-ups: the process-wide
    // one (FcInit) is never freed, and the sanitizer build reports it. Loading
    // it reads every font configuration and cache file, so both faces are
    // looked up in the one configuration.
    std::array<std::string, 2> found;
    if (FcConfig* config = FcInitLoadConfigAndFonts()) {
        for (int bold = 0; bold < 2; ++bold) {
            FcPattern* pattern =
                FcNameParse(reinterpret_cast<const FcChar8*>(bold ? "DejaVu Sans:bold" : "DejaVu Sans"));
            FcConfigSubstitute(config, pattern, FcMatchPattern);
            FcDefaultSubstitute(pattern);
            FcResult result;
            if (FcPattern* match = FcFontMatch(config, pattern, &result)) {
                FcChar8* file = nullptr;
                if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file)
                    found[bold] = reinterpret_cast<const char*>(file);
                FcPatternDestroy(match);
            }
            FcPatternDestroy(pattern);
        }
        FcConfigDestroy(config);
    }
    // Each face falls back alone, so a regular font that was found is kept when the bold one was
    // not.
    for (int bold = 0; bold < 2; ++bold)
        if (found[bold].empty()) found[bold] = kFallbackFiles[bold];
    return found;
}

FontLibrary::FontLibrary() {
    if (!TTF_WasInit()) {
        if (TTF_Init() != 0) spdlog::warn("fonts are unavailable: {}", TTF_GetError());
    }
    // TTF_Init counts its callers, so every library balances its own call.
    else {
        TTF_Init();
    }
    // When this is false, Get returns null and the destructor leaves out TTF_Quit.
    m_ttfStarted = TTF_WasInit() > 0;
    // Looked up once per process: fontconfig reads its whole font list to answer.
    static const std::array<std::string, 2> files = FindFontFiles();
    m_files[0] = files[0];
    m_files[1] = files[1];
}

FontLibrary::~FontLibrary() {
    // Fonts have to be closed before TTF_Quit shuts the library down. An entry may hold null from
    // a failed open.
    for (auto& entry : m_fonts)
        if (entry.second.font) TTF_CloseFont(entry.second.font);
    if (m_ttfStarted) TTF_Quit();
}

// The size is clamped before it becomes the key, so 600 and 512 share one entry. The library keeps
// ownership of the font returned.
TTF_Font* FontLibrary::Get(bool bold, int pixelSize) {
    if (!m_ttfStarted) return nullptr;
    pixelSize = std::clamp(pixelSize, 1, 512);
    auto key = std::make_pair(bold, pixelSize);
    if (auto it = m_fonts.find(key); it != m_fonts.end()) {
        it->second.lastUse = ++m_uses;
        return it->second.font;
    }
    TTF_Font* font = TTF_OpenFont(m_files[bold ? 1 : 0].c_str(), pixelSize);
    if (!font && !m_warned[bold ? 1 : 0]) {
        m_warned[bold ? 1 : 0] = true;
        spdlog::warn("cannot open the font '{}': {}; its text is not drawn", m_files[bold ? 1 : 0],
                     TTF_GetError());
    }
    // A failed open is stored as null too, so the file is not tried again for this size while the
    // entry lasts.
    m_fonts[key] = {font, ++m_uses};
    return font;
}

// Every use takes a new number from m_uses, so sorting by lastUse puts the oldest first with no
// ties. With 5 entries and keep 2, i runs from 0 to 2 and the three oldest go. Entries holding
// null count towards the total.
void FontLibrary::Trim(size_t keep) {
    if (m_fonts.size() <= keep) return;
    std::vector<std::pair<uint64_t, std::pair<bool, int>>> byUse;
    for (const auto& entry : m_fonts) byUse.push_back({entry.second.lastUse, entry.first});
    std::sort(byUse.begin(), byUse.end());
    for (size_t i = 0; i + keep < byUse.size(); ++i) {
        auto it = m_fonts.find(byUse[i].second);
        if (it->second.font) TTF_CloseFont(it->second.font);
        m_fonts.erase(it);
    }
}

// The caller frees the surface. One font that cannot be opened makes the whole result null, not
// just its run.
SDL_Surface* RenderTextSurface(FontLibrary& fonts, const std::string& markup, float fontSize, bool bold,
                               TextAlign align, Color baseColor, float scale) {
    std::vector<Line> lines(1);
    for (const TextRun& run : ParseMarkup(markup, fontSize, baseColor)) {
        TTF_Font* font = fonts.Get(bold, static_cast<int>(std::lround(run.size * scale)));
        if (!font) return nullptr;
        SDL_Color color{Byte(run.color.r), Byte(run.color.g), Byte(run.color.b), Byte(run.color.a)};
        size_t start = 0;
        while (true) {
            size_t nl = run.text.find('\n', start);
            std::string part =
                run.text.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
            Line& line = lines.back();
            line.ascent = std::max(line.ascent, TTF_FontAscent(font));
            // SDL_ttf gives the descent as a negative number below the baseline; it is stored here
            // as a positive height.
            line.descent = std::max(line.descent, -TTF_FontDescent(font));
            line.skip = std::max(line.skip, TTF_FontLineSkip(font));
            // "a\n\nb" gives an empty middle part: it adds the font's height to its line but no
            // piece to draw.
            if (!part.empty()) {
                Piece piece{font, part, color};
                int h = 0;
                TTF_SizeUTF8(font, part.c_str(), &piece.width, &h);
                line.width += piece.width;
                line.pieces.push_back(std::move(piece));
            }
            if (nl == std::string::npos) break;
            // Growing the vector may move its elements, so `line` is dead after this and is taken
            // again on the next pass. A run without a final newline leaves its line open for the
            // next run.
            lines.emplace_back();
            start = nl + 1;
        }
    }
    // An empty line still takes the height of the base font.
    TTF_Font* base = fonts.Get(bold, static_cast<int>(std::lround(fontSize * scale)));
    if (!base) return nullptr;
    int width = 0, height = 0;
    for (Line& l : lines) {
        if (l.skip == 0) {
            l.ascent = TTF_FontAscent(base);
            l.descent = -TTF_FontDescent(base);
            l.skip = TTF_FontLineSkip(base);
        }
        width = std::max(width, l.width);
    }
    // The last line counts only its ascent and descent, without the gap below. Two lines of skip
    // 20, ascent 15 and descent 4 make 20 + 19 = 39.
    for (size_t i = 0; i < lines.size(); ++i)
        height += i + 1 < lines.size() ? lines[i].skip : lines[i].ascent + lines[i].descent;
    if (width <= 0 || height <= 0) return nullptr;

    SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    if (!out) return nullptr;
    SDL_FillRect(out, nullptr, SDL_MapRGBA(out->format, 255, 255, 255, 0));
    int y = 0;
    for (const Line& l : lines) {
        int x = align == TextAlign::Left    ? 0
                : align == TextAlign::Right ? width - l.width
                                            : (width - l.width) / 2;
        for (const Piece& p : l.pieces) {
            if (SDL_Surface* glyphs = TTF_RenderUTF8_Blended(p.font, p.text.c_str(), p.color)) {
                // Copy, not blend: pieces do not overlap and the target is clear.
                SDL_SetSurfaceBlendMode(glyphs, SDL_BLENDMODE_NONE);
                // Lowers smaller fonts to the common baseline: with a line ascent of 30 and a
                // piece ascent of 20, the piece starts 10 pixels down.
                SDL_Rect dst{x, y + l.ascent - TTF_FontAscent(p.font), glyphs->w, glyphs->h};
                SDL_BlitSurface(glyphs, nullptr, out, &dst);
                SDL_FreeSurface(glyphs);
            }
            x += p.width;
        }
        y += l.skip;
    }
    return out;
}

std::string WrapToWidth(FontLibrary& fonts, const std::string& markup, float fontSize, bool bold, float scale,
                        float widthPixels) {
    // A null surface counts as width 0, so an empty line, or text without a usable font, always
    // fits and is not broken.
    auto width = [&](const std::string& line) {
        SDL_Surface* s =
            RenderTextSurface(fonts, line, fontSize, bold, TextAlign::Left, Color::White(), scale);
        const int w = s ? s->w : 0;
        if (s) SDL_FreeSurface(s);
        return static_cast<float>(w);
    };
    std::string out;
    size_t start = 0;
    // `<=` lets a text ending in a newline give one more, empty line, so that newline is kept.
    while (start <= markup.size()) {
        const size_t nl = markup.find('\n', start);
        const std::string line =
            markup.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
        // Testing `start` matters when the first line is empty: `out` is still empty then, but its
        // newline must be written.
        if (!out.empty() || start > 0) out += '\n';
        if (width(line) <= widthPixels) {
            out += line;
        } else {
            // Greedy: as many words as fit on each line.
            std::string current;
            size_t at = 0;
            while (at <= line.size()) {
                const size_t space = line.find(' ', at);
                const std::string word =
                    line.substr(at, space == std::string::npos ? std::string::npos : space - at);
                const std::string longer = current.empty() ? word : current + " " + word;
                // With a limit of 100, words 40 wide and a space of 5, two words take 85 and the
                // third would make 130, so it starts a new line. An empty `current` skips the
                // test, which lets an overlong word through instead of looping on it.
                if (!current.empty() && width(longer) > widthPixels) {
                    out += current + '\n';
                    current = word;
                } else {
                    current = longer;
                }
                if (space == std::string::npos) break;
                at = space + 1;
            }
            out += current;
        }
        if (nl == std::string::npos) break;
        start = nl + 1;
    }
    return out;
}

}  // namespace engine
