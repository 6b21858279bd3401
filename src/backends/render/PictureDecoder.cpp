#include "backends/render/PictureDecoder.h"

#include <SDL.h>
#include <SDL_image.h>
#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <memory>

#include "backends/lazy/LazyLibrary.h"
#include "backends/os/BoundedChild.h"

namespace engine {

namespace {

enum class Kind { None, Png, Jpeg };

// How long a child may take over one picture, and what it may add in memory:
// the largest picture accepted, decoded, a few times over.
constexpr double kDecodeSeconds = 5.0;
constexpr size_t kDecodeMemoryBytes = 512u << 20;
// libpng: ancillary chunks kept at most, the largest such chunk, and the
// warnings tolerated before the file is given up (a broken file warns once a
// chunk, and a crafted one has as many chunks as it likes).
constexpr png_uint_32 kPngChunkCacheMax = 64;
constexpr png_alloc_size_t kPngChunkMallocMax = 1u << 20;
constexpr int kPngWarningsTolerated = 16;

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

bool Fail(std::string& error, const char* why) {
    error = why;
    return false;
}

// The header's word on the picture, before a decoder sees it.
bool CheckHeader(const std::string& bytes, int64_t maxPixels, Kind& kind, std::string& error) {
    kind = KindOf(bytes);
    if (kind == Kind::None) return Fail(error, "not a PNG or JPEG picture");
    uint32_t w = 0, h = 0;
    if (!DeclaredSize(bytes, kind, w, h)) return Fail(error, "the picture's header is broken");
    if (w == 0 || h == 0 || w > kMaxPictureSide || h > kMaxPictureSide || int64_t{w} * int64_t{h} > maxPixels)
        return Fail(error, "the picture is empty or too large");
    return true;
}

// --- PNG through libpng --------------------------------------------------

struct PngSource {
    const std::string* bytes = nullptr;
    size_t at = 0;
    int warnings = 0;
    std::string error;
};

void PngRead(png_structp png, png_bytep into, png_size_t length) {
    auto* src = static_cast<PngSource*>(png_get_io_ptr(png));
    // Past the end is an error, never a short read that a chunk walk could go round in.
    if (length > src->bytes->size() - src->at) png_error(png, "the picture is cut short");
    std::memcpy(into, src->bytes->data() + src->at, length);
    src->at += length;
}

void PngError(png_structp png, png_const_charp message) {
    auto* src = static_cast<PngSource*>(png_get_error_ptr(png));
    if (src && src->error.empty()) src->error = message ? message : "";
    png_longjmp(png, 1);
}

// Counted, never printed. The count is judged once the chunks before the
// pixels are read, not here: jumping out of libpng from inside a warning
// skips its own clean-up of the chunk being read.
void PngWarning(png_structp png, png_const_charp) {
    if (auto* src = static_cast<PngSource*>(png_get_error_ptr(png))) ++src->warnings;
}

bool DecodePng(const std::string& bytes, int64_t maxPixels, DecodedPicture& out, std::string& error) {
    PngSource src;
    src.bytes = &bytes;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &src, &PngError, &PngWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) {
        png_destroy_read_struct(png ? &png : nullptr, nullptr, nullptr);
        return Fail(error, "out of memory");
    }
    // Made before the jump point and reached through a pointer that never
    // changes after it, so a longjmp leaves nothing indeterminate behind.
    struct Work {
        std::vector<png_bytep> rows;
        DecodedPicture picture;
    };
    const auto work = std::make_unique<Work>();
    std::vector<png_bytep>& rows = work->rows;
    DecodedPicture& picture = work->picture;
    volatile bool ok = false;
    if (setjmp(png_jmpbuf(png)) == 0) {
        png_set_user_limits(png, kMaxPictureSide, kMaxPictureSide);
        png_set_chunk_cache_max(png, kPngChunkCacheMax);
        png_set_chunk_malloc_max(png, kPngChunkMallocMax);
        // An icon needs none of the text, profile or palette-suggestion chunks;
        // libpng decompresses some of them into buffers of their own, so they
        // are skipped unread.
        static const png_byte kSkipped[] = {'i', 'C', 'C', 'P', '\0', 'i', 'T', 'X', 't', '\0',
                                            's', 'P', 'L', 'T', '\0', 't', 'E', 'X', 't', '\0',
                                            'z', 'T', 'X', 't', '\0', 'e', 'X', 'I', 'f', '\0'};
        png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, kSkipped, 6);
        png_set_read_fn(png, &src, &PngRead);
        png_read_info(png, info);
        if (src.warnings > kPngWarningsTolerated) png_error(png, "too many broken chunks");
        const png_uint_32 w = png_get_image_width(png, info), h = png_get_image_height(png, info);
        if (int64_t{w} * int64_t{h} > maxPixels) png_error(png, "the picture is too large");
        // Every colour type and depth to 8-bit RGBA.
        png_set_expand(png);
        png_set_strip_16(png);
        png_set_gray_to_rgb(png);
        png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
        png_set_interlace_handling(png);
        png_read_update_info(png, info);
        if (png_get_rowbytes(png, info) != static_cast<size_t>(w) * 4)
            png_error(png, "the picture's layout is not supported");
        picture.width = static_cast<int>(w);
        picture.height = static_cast<int>(h);
        picture.rgba.resize(static_cast<size_t>(w) * h * 4);
        rows.resize(h);
        for (png_uint_32 y = 0; y < h; ++y) rows[y] = picture.rgba.data() + static_cast<size_t>(y) * w * 4;
        png_read_image(png, rows.data());
        ok = true;
    }
    png_destroy_read_struct(&png, &info, nullptr);
    if (!ok) {
        error = "the picture could not be decoded: " + src.error;
        return false;
    }
    out = std::move(picture);
    return true;
}

// --- JPEG through SDL_image ---------------------------------------------

bool DecodeJpeg(const std::string& bytes, int64_t maxPixels, DecodedPicture& out, std::string& error) {
    if (!LazyLibrary::Image().Load()) return Fail(error, "no picture decoder on this machine");
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    if (!rw) return Fail(error, "out of memory");
    SDL_Surface* raw = IMG_LoadJPG_RW(rw);
    SDL_RWclose(rw);
    if (!raw) return Fail(error, "the picture could not be decoded");
    std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)> rgba(
        SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0), &SDL_FreeSurface);
    SDL_FreeSurface(raw);
    if (!rgba || rgba->w <= 0 || rgba->h <= 0 || int64_t{rgba->w} * rgba->h > maxPixels)
        return Fail(error, "the picture could not be converted");
    out.width = rgba->w;
    out.height = rgba->h;
    out.rgba.resize(static_cast<size_t>(rgba->w) * rgba->h * 4);
    SDL_LockSurface(rgba.get());
    for (int y = 0; y < rgba->h; ++y)
        std::memcpy(out.rgba.data() + static_cast<size_t>(y) * rgba->w * 4,
                    static_cast<const uint8_t*>(rgba->pixels) + static_cast<size_t>(y) * rgba->pitch,
                    static_cast<size_t>(rgba->w) * 4);
    SDL_UnlockSurface(rgba.get());
    return true;
}

// The child's message: width and height, then the pixels.
struct WireHeader {
    int32_t width;
    int32_t height;
};

}  // namespace

DecodedPicture ScaleToFit(DecodedPicture picture, int maxSide) {
    const int w = picture.width, h = picture.height;
    if (maxSide <= 0 || (w <= maxSide && h <= maxSide)) return picture;
    const double k = static_cast<double>(maxSide) / std::max(w, h);
    DecodedPicture out;
    out.width = std::clamp(static_cast<int>(w * k + 0.5), 1, maxSide);
    out.height = std::clamp(static_cast<int>(h * k + 0.5), 1, maxSide);
    out.rgba.resize(static_cast<size_t>(out.width) * out.height * 4);
    for (int oy = 0; oy < out.height; ++oy) {
        const int y0 = static_cast<int>(int64_t{oy} * h / out.height);
        const int y1 = std::max(y0 + 1, static_cast<int>(int64_t{oy + 1} * h / out.height));
        for (int ox = 0; ox < out.width; ++ox) {
            const int x0 = static_cast<int>(int64_t{ox} * w / out.width);
            const int x1 = std::max(x0 + 1, static_cast<int>(int64_t{ox + 1} * w / out.width));
            uint64_t r = 0, g = 0, b = 0, a = 0, n = 0;
            for (int y = y0; y < y1; ++y) {
                const uint8_t* p = picture.rgba.data() + (static_cast<size_t>(y) * w + x0) * 4;
                for (int x = x0; x < x1; ++x, p += 4) {
                    r += uint64_t{p[0]} * p[3];
                    g += uint64_t{p[1]} * p[3];
                    b += uint64_t{p[2]} * p[3];
                    a += p[3];
                    ++n;
                }
            }
            uint8_t* q = out.rgba.data() + (static_cast<size_t>(oy) * out.width + ox) * 4;
            q[0] = static_cast<uint8_t>(a ? r / a : 0);
            q[1] = static_cast<uint8_t>(a ? g / a : 0);
            q[2] = static_cast<uint8_t>(a ? b / a : 0);
            q[3] = static_cast<uint8_t>(a / n);
        }
    }
    return out;
}

bool DecodePictureHere(const std::string& bytes, int maxSide, DecodedPicture& out, std::string& error,
                       int64_t maxPixels) {
    maxPixels = std::min(maxPixels, kMaxPicturePixels);
    Kind kind = Kind::None;
    if (!CheckHeader(bytes, maxPixels, kind, error)) return false;
    DecodedPicture full;
    if (!(kind == Kind::Png ? DecodePng(bytes, maxPixels, full, error)
                            : DecodeJpeg(bytes, maxPixels, full, error)))
        return false;
    out = ScaleToFit(std::move(full), maxSide);
    error.clear();
    return true;
}

SpritePtr DecodePicture(const std::string& bytes, const std::string& name, std::string* error, int maxSide) {
    std::string why;
    Kind kind = Kind::None;
    // The header is read here: most refusals need no child at all.
    if (!CheckHeader(bytes, kMaxPicturePixels, kind, why)) {
        if (error) *error = why;
        return nullptr;
    }
    // The library is opened here, once, rather than in every child.
    if (kind == Kind::Jpeg && !LazyLibrary::Image().Load()) {
        if (error) *error = "no picture decoder on this machine";
        return nullptr;
    }
    maxSide = std::clamp(maxSide, 1, kMaxPictureSide);
    ChildLimits limits;
    limits.seconds = kDecodeSeconds;
    limits.memoryBytes = kDecodeMemoryBytes;
    limits.outputBytes = sizeof(WireHeader) + static_cast<size_t>(maxSide) * maxSide * 4;
    std::string wire;
    const bool decoded = RunInBoundedChild(
        [&bytes, maxSide](std::string& result) {
            DecodedPicture picture;
            if (!DecodePictureHere(bytes, maxSide, picture, result)) return false;
            WireHeader h{picture.width, picture.height};
            result.assign(reinterpret_cast<const char*>(&h), sizeof h);
            result.append(reinterpret_cast<const char*>(picture.rgba.data()), picture.rgba.size());
            return true;
        },
        limits, wire, why);
    WireHeader h{};
    if (decoded && wire.size() >= sizeof h) std::memcpy(&h, wire.data(), sizeof h);
    // The child's word is checked like any outside input.
    const bool sane = decoded && h.width > 0 && h.height > 0 && h.width <= maxSide && h.height <= maxSide &&
                      wire.size() == sizeof h + static_cast<size_t>(h.width) * h.height * 4;
    if (!sane) {
        if (error) *error = decoded ? "the decoder sent back a broken picture" : why;
        return nullptr;
    }
    auto sprite = std::make_shared<Sprite>();
    sprite->name = name;
    sprite->pixelWidth = h.width;
    sprite->pixelHeight = h.height;
    sprite->pixels.assign(wire.begin() + sizeof h, wire.end());
    if (error) error->clear();
    return sprite;
}

}  // namespace engine
