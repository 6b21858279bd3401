#include "backends/render/PictureDecoder.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstdint>
#include <cstring>
#include <memory>

#include "backends/lazy/LazyLibrary.h"

namespace engine {

namespace {

enum class Kind { None, Png, Jpeg };

Kind KindOf(const std::string& b) {
    static const unsigned char png[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (b.size() >= sizeof png && std::memcmp(b.data(), png, sizeof png) == 0) return Kind::Png;
    if (b.size() >= 3 && static_cast<unsigned char>(b[0]) == 0xFF &&
        static_cast<unsigned char>(b[1]) == 0xD8 && static_cast<unsigned char>(b[2]) == 0xFF)
        return Kind::Jpeg;
    return Kind::None;
}

uint32_t Big(const std::string& b, size_t at, int bytes) {
    uint32_t v = 0;
    for (int i = 0; i < bytes; ++i) v = (v << 8) | static_cast<unsigned char>(b[at + i]);
    return v;
}

// The size the header declares; false when there is no readable header.
bool DeclaredSize(const std::string& b, Kind kind, uint32_t& w, uint32_t& h) {
    if (kind == Kind::Png) {
        // Signature, then the IHDR chunk: length, "IHDR", width, height.
        if (b.size() < 24 || b.compare(12, 4, "IHDR") != 0) return false;
        w = Big(b, 16, 4);
        h = Big(b, 20, 4);
        return true;
    }
    // JPEG: walk the markers to the first start-of-frame.
    size_t at = 2;
    while (at + 4 <= b.size()) {
        if (static_cast<unsigned char>(b[at]) != 0xFF) return false;
        const unsigned marker = static_cast<unsigned char>(b[at + 1]);
        if (marker == 0xFF) {  // fill byte
            ++at;
            continue;
        }
        const uint32_t length = Big(b, at + 2, 2);
        const bool frame =
            marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            if (at + 9 > b.size()) return false;
            h = Big(b, at + 5, 2);
            w = Big(b, at + 7, 2);
            return true;
        }
        if (length < 2) return false;
        at += 2 + length;
    }
    return false;
}

SpritePtr Fail(std::string* error, const char* why) {
    if (error) *error = why;
    return nullptr;
}

}  // namespace

SpritePtr DecodePicture(const std::string& bytes, const std::string& name, std::string* error) {
    const Kind kind = KindOf(bytes);
    if (kind == Kind::None) return Fail(error, "not a PNG or JPEG picture");
    uint32_t w = 0, h = 0;
    if (!DeclaredSize(bytes, kind, w, h)) return Fail(error, "the picture's header is broken");
    if (w == 0 || h == 0 || w > kMaxPictureSide || h > kMaxPictureSide)
        return Fail(error, "the picture is empty or too large");

    if (!LazyLibrary::Image().Load()) return Fail(error, "no picture decoder on this machine");
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    if (!rw) return Fail(error, "out of memory");
    SDL_Surface* raw = kind == Kind::Png ? IMG_LoadPNG_RW(rw) : IMG_LoadJPG_RW(rw);
    SDL_RWclose(rw);
    if (!raw) return Fail(error, "the picture could not be decoded");
    std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)> rgba(
        SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0), &SDL_FreeSurface);
    SDL_FreeSurface(raw);
    if (!rgba || rgba->w <= 0 || rgba->h <= 0) return Fail(error, "the picture could not be converted");

    auto sprite = std::make_shared<Sprite>();
    sprite->name = name;
    sprite->pixelWidth = rgba->w;
    sprite->pixelHeight = rgba->h;
    sprite->pixels.resize(static_cast<size_t>(rgba->w) * rgba->h * 4);
    SDL_LockSurface(rgba.get());
    for (int y = 0; y < rgba->h; ++y)
        std::memcpy(sprite->pixels.data() + static_cast<size_t>(y) * rgba->w * 4,
                    static_cast<const uint8_t*>(rgba->pixels) + static_cast<size_t>(y) * rgba->pitch,
                    static_cast<size_t>(rgba->w) * 4);
    SDL_UnlockSurface(rgba.get());
    if (error) error->clear();
    return sprite;
}

}  // namespace engine
