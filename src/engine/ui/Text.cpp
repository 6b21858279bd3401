// <size=N>...</size> and <color=#RRGGBB>...</color>, nested in any order.
// A tag that does not parse, or a closing tag with nothing open of its kind,
// is ordinary text, so a player's name with a '<' in it shows as typed. An
// opening tag left unclosed styles the rest of the text.
#include "engine/ui/Text.h"

#include <charconv>
#include <cstdlib>
#include <optional>

#include "engine/ui/Graphic.h"

namespace engine {

namespace {

struct Tag {
    enum class Kind { OpenSize, CloseSize, OpenColor, CloseColor } kind;
    float size = 0;
    Color color;
    size_t length = 0;  // characters from '<' to '>' included
};

// Accepts a number above 0 and up to 10000 that fills the whole of s, so "12px" is refused. The
// copy is there because strtof needs a terminating null, which a string_view does not promise.
std::optional<float> ParseNumber(std::string_view s) {
    if (s.empty() || s.size() > 16) return std::nullopt;
    std::string copy(s);
    char* end = nullptr;
    float v = std::strtof(copy.c_str(), &end);
    // Written as !(v > 0) so that NaN, which fails every comparison, is refused too.
    if (end != copy.c_str() + copy.size() || !(v > 0) || v > 10000) return std::nullopt;
    return v;
}

std::optional<Color> ParseHexColor(std::string_view s) {
    if (s.size() != 7 && s.size() != 9) return std::nullopt;
    if (s[0] != '#') return std::nullopt;
    uint32_t value = 0;
    auto digits = s.substr(1);
    auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value, 16);
    // from_chars stops quietly at the first character that is not a hex digit, so the end pointer
    // must be checked as well as the error.
    if (ec != std::errc() || ptr != digits.data() + digits.size()) return std::nullopt;
    if (s.size() == 7) return Color::Hex(value);
    // Nine characters carry alpha in the last two digits: "#FF000080" gives colour 0xFF0000 and
    // alpha 128 / 255, about 0.5.
    return Color::Hex(value >> 8, static_cast<float>(value & 0xff) / 255.0f);
}

std::optional<Tag> ParseTag(std::string_view rest) {
    if (rest.empty() || rest[0] != '<') return std::nullopt;
    size_t close = rest.find('>');
    if (close == std::string_view::npos) return std::nullopt;
    std::string_view body = rest.substr(1, close - 1);
    Tag tag{};
    // For "<size=30>" close is 8, so body is the 7 characters "size=30" and length is 9.
    tag.length = close + 1;
    if (body == "/size") {
        tag.kind = Tag::Kind::CloseSize;
    } else if (body == "/color") {
        tag.kind = Tag::Kind::CloseColor;
    } else if (body.substr(0, 5) == "size=") {
        auto v = ParseNumber(body.substr(5));
        if (!v) return std::nullopt;
        tag.kind = Tag::Kind::OpenSize;
        tag.size = *v;
    } else if (body.substr(0, 6) == "color=") {
        auto c = ParseHexColor(body.substr(6));
        if (!c) return std::nullopt;
        tag.kind = Tag::Kind::OpenColor;
        tag.color = *c;
    } else {
        return std::nullopt;
    }
    return tag;
}

}  // namespace

std::vector<TextRun> ParseMarkup(const std::string& markup, float baseSize, Color baseColor) {
    std::vector<TextRun> runs;
    // Size and color have separate stacks, so their tags may close in either order. The bottom
    // entries are the base style and are never popped, which keeps back() valid throughout.
    std::vector<float> sizes{baseSize};
    std::vector<Color> colors{baseColor};
    std::string pending;
    // Must run before a stack changes, because the pending text belongs to the style in force
    // before the tag. With a base size of 48, "a<size=48>b</size>c" ends up as the single run
    // "abc".
    auto flush = [&] {
        if (pending.empty()) return;
        // A tag pair that changes nothing must not split a run in two.
        if (!runs.empty() && runs.back().size == sizes.back() && runs.back().color == colors.back())
            runs.back().text += pending;
        else
            runs.push_back({pending, sizes.back(), colors.back()});
        pending.clear();
    };
    std::string_view all(markup);
    for (size_t i = 0; i < all.size();) {
        std::optional<Tag> tag;
        if (all[i] == '<') tag = ParseTag(all.substr(i));
        bool used = false;
        if (tag) {
            switch (tag->kind) {
                case Tag::Kind::OpenSize:
                    flush();
                    sizes.push_back(tag->size);
                    used = true;
                    break;
                case Tag::Kind::OpenColor:
                    flush();
                    // The text's own alpha still applies to coloured runs.
                    colors.push_back({tag->color.r, tag->color.g, tag->color.b, tag->color.a * baseColor.a});
                    used = true;
                    break;
                case Tag::Kind::CloseSize:
                    if (sizes.size() > 1) {
                        flush();
                        sizes.pop_back();
                        used = true;
                    }
                    break;
                case Tag::Kind::CloseColor:
                    if (colors.size() > 1) {
                        flush();
                        colors.pop_back();
                        used = true;
                    }
                    break;
            }
        }
        if (used) {
            i += tag->length;
        } else {
            // Just one character is taken as text, so a later '<' gets its own try: in
            // "a<b<size=9>c" the first '<' is kept and the size tag still works.
            pending += all[i];
            ++i;
        }
    }
    flush();
    return runs;
}

std::string StripMarkup(const std::string& markup) {
    std::string out;
    // The size and colour passed here only fill in the runs; the joined text does not depend on
    // them.
    for (auto& run : ParseMarkup(markup, 1, Color::White())) out += run.text;
    return out;
}

}  // namespace engine
