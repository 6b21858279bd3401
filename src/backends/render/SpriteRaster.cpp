#include "backends/render/SpriteRaster.h"

#include <cairo.h>
#include <librsvg/rsvg.h>
#include <png.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>

#include "backends/lazy/LazyLibrary.h"
#include "backends/os/AtomicFile.h"
#include "engine/Assets.h"

namespace engine {

namespace {

constexpr int kMaxSide = 8192;  // pixels; larger requests are refused, not attempted

// GLib's two calls, looked up in librsvg's own dependencies: defining them
// under their names (as LazyLibrary's calls are) would also catch GLib's
// calls of its own from the libraries the program does link.
void ReleaseObject(gpointer object) {
    static const auto unref =
        reinterpret_cast<void (*)(gpointer)>(LazyLibrary::Svg().Require("g_object_unref"));
    unref(object);
}
void FreeError(GError* error) {
    static const auto free = reinterpret_cast<void (*)(GError*)>(LazyLibrary::Svg().Require("g_error_free"));
    free(error);
}

// librsvg lays text out with Pango, whose font map keeps every font it has
// opened for good: each pixel size is a font of its own, with the glyphs
// cairo has measured and drawn for it. A picture with text, drawn at a new
// size each time the window changed size, kept 25-40 KB more every time
// (1,200 sizes of the foul banner: 38 MB, still growing). The map's caches
// are cleared after every few pictures with text: the next one matches its
// font again (1-4 ms), and cairo keeps its own few hundred recent sizes
// within bounds of its own.
constexpr int kTextPicturesBetweenClears = 16;

void ForgetTextFonts() {
    static int drawn = 0;
    if (++drawn < kTextPicturesBetweenClears) return;
    drawn = 0;
    using Map = void* (*)();
    using Type = unsigned long (*)();
    using IsA = int (*)(void*, unsigned long);
    using Clear = void (*)(void*);
    LazyLibrary& svg = LazyLibrary::Svg();
    static const auto defaultMap = reinterpret_cast<Map>(svg.Symbol("pango_cairo_font_map_get_default"));
    static const auto fcType = reinterpret_cast<Type>(svg.Symbol("pango_fc_font_map_get_type"));
    static const auto isA = reinterpret_cast<IsA>(svg.Symbol("g_type_check_instance_is_a"));
    static const auto clear = reinterpret_cast<Clear>(svg.Symbol("pango_fc_font_map_cache_clear"));
    if (!defaultMap || !fcType || !isA || !clear) return;
    // Only a fontconfig font map has that cache (the one on every Linux desktop).
    if (void* map = defaultMap(); map && isA(map, fcType())) clear(map);
}

bool HasText(const std::string& asset) {
    return Assets::Get(asset).find("<text") != std::string_view::npos;
}

struct HandleDeleter {
    void operator()(RsvgHandle* h) const { ReleaseObject(h); }
};
struct SurfaceDeleter {
    void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
using SurfacePtr = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;

RsvgHandle* ParseSvg(std::string_view bytes, const std::string& asset) {
    GError* error = nullptr;
    RsvgHandle* handle =
        rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(bytes.data()), bytes.size(), &error);
    if (!handle) {
        spdlog::warn("cannot read the SVG '{}': {}", asset, error ? error->message : "unknown error");
        if (error) FreeError(error);
    }
    return handle;
}

// Parsed once per asset: a board redraws its SVG at every new size.
RsvgHandle* SvgFor(const std::string& asset) {
    static std::map<std::string, std::unique_ptr<RsvgHandle, HandleDeleter>> parsed;
    if (auto it = parsed.find(asset); it != parsed.end()) return it->second.get();
    if (!LazyLibrary::Svg().Load()) return nullptr;  // said once; no SVG is drawn this run
    std::string_view bytes = Assets::Get(asset);
    RsvgHandle* handle = nullptr;
    if (!bytes.empty())
        handle = ParseSvg(bytes, asset);
    else
        spdlog::warn("no asset '{}' to draw", asset);
    parsed[asset].reset(handle);  // a failure is remembered too: warned once
    return handle;
}

bool SvgSize(RsvgHandle* h, double& w, double& hgt) {
    if (rsvg_handle_get_intrinsic_size_in_pixels(h, &w, &hgt) && w > 0 && hgt > 0) return true;
    gboolean hasW, hasH, hasViewBox;
    RsvgLength lw, lh;
    RsvgRectangle vb;
    rsvg_handle_get_intrinsic_dimensions(h, &hasW, &lw, &hasH, &lh, &hasViewBox, &vb);
    if (hasViewBox && vb.width > 0 && vb.height > 0) {
        w = vb.width;
        hgt = vb.height;
        return true;
    }
    w = hgt = 100;  // an SVG with no size at all: a square is the least surprising
    return true;
}

// Large pictures are drawn a strip of rows at a time. librsvg keeps several
// surfaces the size of the whole picture alive while it runs a filter (the
// filtered element, each named result, the one being made: six for a
// board's grain, 24 MB for a 1024-pixel board on top of its 4 MB; a pop-up
// panel's shadow blur 46 MB at 1200x1466), so a picture drawn whole costs
// several times its own size at its peak. Each strip is the same document
// seen through a viewBox of just its rows, so librsvg's surfaces are the
// strip's size. A filter that makes each pixel from that pixel alone (noise,
// colour matrices, composites, images) gives the same pixels in a strip; a
// blur reads the rows around, so a strip is drawn with that many rows more
// above and below (its halo) and only its own rows are kept. Any other filter
// (an offset, a tile, a lighting) reads further, and its picture is drawn
// whole. The strips join into the picture drawn whole, to within rounding.

// What a document allows: strips at all, and the blur's reach in its units.
struct StripSafety {
    bool strips = false;
    double blur = 0;  // the largest stdDeviation
};

double LargestBlur(std::string_view svg) {
    double most = 0;
    constexpr std::string_view kAttribute = "stdDeviation=\"";
    for (size_t at = svg.find(kAttribute); at != std::string_view::npos; at = svg.find(kAttribute, at + 1)) {
        const char* p = svg.data() + at + kAttribute.size();
        const char* end = svg.data() + svg.size();
        while (p < end && *p != '"') {  // one number, or two (x and y)
            while (p < end && (*p == ' ' || *p == ',')) ++p;
            double v = 0;
            const auto [next, ec] = std::from_chars(p, end, v);
            if (ec != std::errc()) return -1;
            most = std::max(most, v);
            p = next;
        }
    }
    return most;
}

StripSafety SafetyOf(std::string_view svg) {
    static constexpr std::string_view kLocal[] = {"feBlend",     "feColorMatrix", "feComponentTransfer",
                                                  "feComposite", "feFlood",       "feFuncA",
                                                  "feFuncB",     "feFuncG",       "feFuncR",
                                                  "feImage",     "feMerge",       "feMergeNode",
                                                  "feTurbulence"};
    bool blurs = false;
    for (size_t at = svg.find("<fe"); at != std::string_view::npos; at = svg.find("<fe", at + 1)) {
        size_t end = at + 1;
        while (end < svg.size() && std::isalpha(static_cast<unsigned char>(svg[end]))) ++end;
        const std::string_view name = svg.substr(at + 1, end - at - 1);
        if (name == "feGaussianBlur")
            blurs = true;
        else if (std::find(std::begin(kLocal), std::end(kLocal), name) == std::end(kLocal))
            return {};
    }
    // CSS filter functions that read around the pixel.
    if (svg.find("blur(") != std::string_view::npos || svg.find("drop-shadow(") != std::string_view::npos)
        return {};
    StripSafety safety{true, 0};
    if (blurs) {
        // A blur's reach is its deviation in its element's units: known in the
        // picture's pixels only while nothing between scales (no scaling
        // transform, no second viewBox, no units of a bounding box).
        for (std::string_view scales : {"scale(", "matrix(", "skew", "primitiveUnits"})
            if (svg.find(scales) != std::string_view::npos) return {};
        const size_t viewBox = svg.find("viewBox");
        if (viewBox != std::string_view::npos && svg.find("viewBox", viewBox + 1) != std::string_view::npos)
            return {};
        safety.blur = LargestBlur(svg);
        if (safety.blur < 0) return {};
    }
    return safety;
}

// Where the document's root element starts: the place to open the strip's
// own viewport. npos when there is none to find.
size_t RootStart(std::string_view svg) {
    for (size_t at = svg.find("<svg"); at != std::string_view::npos; at = svg.find("<svg", at + 1)) {
        const char next = at + 4 < svg.size() ? svg[at + 4] : '\0';
        if (next == ' ' || next == '\n' || next == '\r' || next == '\t' || next == '>') return at;
    }
    return std::string_view::npos;
}

std::string Number(double v) {
    char text[32];
    const auto [end, ec] = std::to_chars(text, text + sizeof text, v);
    return ec == std::errc() ? std::string(text, end) : std::string("0");
}

}  // namespace

StripPlan PlanStrips(const std::string& asset, int width, int height, size_t stripBytes) {
    if (asset.empty() || width <= 0 || height <= 0) return {};
    // Only a document with a size of its own in pixels can be placed in the
    // strip's viewport as it is placed in the picture's.
    static std::map<std::string, StripSafety> known;
    auto it = known.find(asset);
    if (it == known.end()) {
        RsvgHandle* svg = SvgFor(asset);
        double w = 0, h = 0;
        const std::string_view bytes = Assets::Get(asset);
        StripSafety safety;
        if (svg && rsvg_handle_get_intrinsic_size_in_pixels(svg, &w, &h) && w > 0 && h > 0 &&
            RootStart(bytes) != std::string_view::npos)
            safety = SafetyOf(bytes);
        it = known.emplace(asset, safety).first;
    }
    if (!it->second.strips) return {};
    double iw = 0, ih = 0;
    rsvg_handle_get_intrinsic_size_in_pixels(SvgFor(asset), &iw, &ih);
    // A blur reaches about three deviations (librsvg's three box passes
    // a little less); four, and two pixels for rounding, are kept.
    const int halo =
        it->second.blur > 0 ? static_cast<int>(std::ceil(4 * it->second.blur * height / ih)) + 2 : 0;
    const size_t rowBytes = static_cast<size_t>(width) * 4;
    // Each strip drawn is at most stripBytes, or twice the halo over its own
    // rows when the halo alone is more.
    const size_t drawn = std::max(stripBytes / rowBytes, static_cast<size_t>(4) * halo);
    const size_t rows = std::max<size_t>(1, drawn - 2 * static_cast<size_t>(halo));
    if (rows >= static_cast<size_t>(height)) return {};
    return {static_cast<int>(rows), halo};
}

namespace {

// Draws the SVG into `out` (premultiplied ARGB32, w x h) strip by strip, the
// document's iw x ih stretched to fill it.
bool RenderStrips(const std::string& asset, double iw, double ih, cairo_surface_t* out, StripPlan plan) {
    const int w = cairo_image_surface_get_width(out), h = cairo_image_surface_get_height(out);
    const int stride = cairo_image_surface_get_stride(out);
    const std::string_view bytes = Assets::Get(asset);
    const size_t root = RootStart(bytes);
    cairo_surface_flush(out);
    unsigned char* data = cairo_image_surface_get_data(out);
    bool ok = true;
    std::string doc;
    for (int y0 = 0; y0 < h && ok; y0 += plan.rows) {
        const int y1 = std::min(h, y0 + plan.rows);
        // Drawn with the halo, kept without it: the clip leaves the rows of
        // the strips on either side as they are.
        const int top = std::max(0, y0 - plan.halo), bottom = std::min(h, y1 + plan.halo);
        const int th = bottom - top;
        // The outer viewport is the strip in pixels; its viewBox, the strip's
        // rows in the document's units; the document sits inside at its own size.
        doc.assign(bytes.substr(0, root));
        doc += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(w) + "\" height=\"" +
               std::to_string(th) + "\" viewBox=\"0 " + Number(top * ih / h) + " " + Number(iw) + " " +
               Number(th * ih / h) + "\" preserveAspectRatio=\"none\">";
        doc += bytes.substr(root);
        doc += "</svg>";
        std::unique_ptr<RsvgHandle, HandleDeleter> strip(ParseSvg(doc, asset));
        SurfacePtr target(cairo_image_surface_create_for_data(data + static_cast<size_t>(top) * stride,
                                                              CAIRO_FORMAT_ARGB32, w, th, stride));
        if (!strip || cairo_surface_status(target.get()) != CAIRO_STATUS_SUCCESS) {
            ok = false;
            break;
        }
        cairo_t* cr = cairo_create(target.get());
        cairo_rectangle(cr, 0, y0 - top, w, y1 - y0);
        cairo_clip(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);  // see RenderSurface
        cairo_paint(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
        RsvgRectangle viewport{0, 0, static_cast<double>(w), static_cast<double>(th)};
        GError* error = nullptr;
        ok = rsvg_handle_render_document(strip.get(), cr, &viewport, &error);
        if (!ok) {
            spdlog::warn("cannot draw the SVG '{}': {}", asset, error ? error->message : "unknown error");
            if (error) FreeError(error);
        }
        cairo_destroy(cr);
        cairo_surface_flush(target.get());
    }
    cairo_surface_mark_dirty(out);
    return ok;
}

// A premultiplied ARGB32 cairo surface of the sprite stretched to w x h:
// cairo's own, or drawn into `into` (w * h * 4 bytes, rows w * 4 apart).
SurfacePtr RenderSurface(const Sprite& sprite, int w, int h, unsigned char* into = nullptr,
                         size_t stripBytes = kSvgStripBytes) {
    if (w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide) return nullptr;
    if (!LazyLibrary::Svg().Load()) return nullptr;  // cairo comes with it
    SurfacePtr out(into ? cairo_image_surface_create_for_data(into, CAIRO_FORMAT_ARGB32, w, h, w * 4)
                        : cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h));
    if (cairo_surface_status(out.get()) != CAIRO_STATUS_SUCCESS) return nullptr;
    cairo_t* cr = cairo_create(out.get());
    if (into) {
        // Cleared through cairo, so it knows the surface is clear as it knows
        // a surface of its own is: its first drawing then composites as onto
        // nothing, and the pixels come out exactly as they would there.
        cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
        cairo_paint(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    }
    bool ok = false;
    if (!sprite.asset.empty()) {
        if (RsvgHandle* svg = SvgFor(sprite.asset)) {
            double iw, ih;
            SvgSize(svg, iw, ih);
            struct TextFonts {
                bool text;
                ~TextFonts() {
                    if (text) ForgetTextFonts();
                }
            } fonts{HasText(sprite.asset)};
            if (const StripPlan plan = PlanStrips(sprite.asset, w, h, stripBytes); plan.rows > 0) {
                cairo_destroy(cr);
                if (!RenderStrips(sprite.asset, iw, ih, out.get(), plan)) return nullptr;
                return out;
            }
            cairo_scale(cr, w / iw, h / ih);
            RsvgRectangle viewport{0, 0, iw, ih};
            GError* error = nullptr;
            ok = rsvg_handle_render_document(svg, cr, &viewport, &error);
            if (!ok) {
                spdlog::warn("cannot draw the SVG '{}': {}", sprite.asset,
                             error ? error->message : "unknown error");
                if (error) FreeError(error);
            }
        }
    } else if (sprite.pixelWidth > 0 && sprite.pixelHeight > 0 &&
               sprite.pixels.size() >= static_cast<size_t>(sprite.pixelWidth) * sprite.pixelHeight * 4) {
        SurfacePtr src(
            cairo_image_surface_create(CAIRO_FORMAT_ARGB32, sprite.pixelWidth, sprite.pixelHeight));
        cairo_surface_flush(src.get());
        unsigned char* data = cairo_image_surface_get_data(src.get());
        int stride = cairo_image_surface_get_stride(src.get());
        for (int y = 0; y < sprite.pixelHeight; ++y) {
            auto* row = reinterpret_cast<uint32_t*>(data + y * stride);
            const uint8_t* in = &sprite.pixels[static_cast<size_t>(y) * sprite.pixelWidth * 4];
            for (int x = 0; x < sprite.pixelWidth; ++x, in += 4) {
                uint32_t a = in[3];
                uint32_t r = in[0] * a / 255, g = in[1] * a / 255, b = in[2] * a / 255;
                row[x] = (a << 24) | (r << 16) | (g << 8) | b;
            }
        }
        cairo_surface_mark_dirty(src.get());
        cairo_scale(cr, static_cast<double>(w) / sprite.pixelWidth,
                    static_cast<double>(h) / sprite.pixelHeight);
        cairo_set_source_surface(cr, src.get(), 0, 0);
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
        cairo_paint(cr);
        ok = true;
    }
    cairo_destroy(cr);
    if (!ok) return nullptr;
    cairo_surface_flush(out.get());
    return out;
}

// zlib's fastest level with the "sub" row filter: a 540x960 frame of the table
// encodes about four times faster than at the default level with adaptive
// filtering, for a file about a third larger. Screenshots and the icon are
// written at run time, where the wait matters more than the bytes.
constexpr int kPngCompressionLevel = 1;
constexpr int kPngFilter = PNG_FILTER_SUB;

// Whether every pixel is fully opaque: such a picture is written without its
// alpha channel, as cairo's own writer did (a quarter less to compress).
bool Opaque(const uint8_t* rgba, size_t pixels) {
    for (size_t i = 0; i < pixels; ++i)
        if (rgba[i * 4 + 3] != 255) return false;
    return true;
}

void AppendPng(png_structp png, png_bytep data, png_size_t length) {
    static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), length);
}
void FlushNothing(png_structp) {}

// Straight RGBA8 rows to PNG bytes through libpng: RGB when the picture is
// opaque, RGBA otherwise. False on any failure.
bool EncodePng(const uint8_t* rgba, int width, int height, std::string& out) {
    const bool opaque = Opaque(rgba, static_cast<size_t>(width) * static_cast<size_t>(height));
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    bool ok = false;
    // libpng reports errors by longjmp; nothing with a destructor is made in this frame past here.
    if (png && info && setjmp(png_jmpbuf(png)) == 0) {
        png_set_write_fn(png, &out, &AppendPng, &FlushNothing);
        png_set_compression_level(png, kPngCompressionLevel);
        png_set_filter(png, PNG_FILTER_TYPE_BASE, kPngFilter);
        png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                     opaque ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
        png_write_info(png, info);
        if (opaque)
            png_set_filler(png, 0, PNG_FILLER_AFTER);  // the rows keep their fourth byte; libpng drops it
        for (int y = 0; y < height; ++y)
            png_write_row(png, rgba + static_cast<size_t>(y) * static_cast<size_t>(width) * 4);
        png_write_end(png, info);
        ok = true;
    }
    png_destroy_write_struct(png ? &png : nullptr, info ? &info : nullptr);
    return ok;
}

// Encoded in memory, then written like every other file of ours: a fresh
// temporary beside the target (exclusive, no symlink followed), renamed over it.
bool WriteRgba(const uint8_t* rgba, int width, int height, const std::string& path) {
    std::string png, error;
    png.reserve(static_cast<size_t>(width) * static_cast<size_t>(height) * 2);
    if (!EncodePng(rgba, width, height, png)) {
        spdlog::warn("cannot encode the picture '{}'", path);
        return false;
    }
    if (!WriteFileAtomically(path, png, &error)) {
        spdlog::warn("cannot write the picture '{}': {}", path, error);
        return false;
    }
    return true;
}

// Premultiplied ARGB32 (cairo's) to straight RGBA8, rounding as cairo's own PNG writer does.
std::vector<uint8_t> Unpremultiply(cairo_surface_t* surface) {
    const int w = cairo_image_surface_get_width(surface), h = cairo_image_surface_get_height(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    std::vector<uint8_t> rgba(static_cast<size_t>(w) * h * 4);
    uint8_t* out = rgba.data();
    for (int y = 0; y < h; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(data + y * stride);
        for (int x = 0; x < w; ++x, out += 4) {
            const uint32_t v = row[x], a = v >> 24;
            if (a == 0) {
                out[0] = out[1] = out[2] = out[3] = 0;
                continue;
            }
            out[0] = static_cast<uint8_t>((((v >> 16) & 0xff) * 255 + a / 2) / a);
            out[1] = static_cast<uint8_t>((((v >> 8) & 0xff) * 255 + a / 2) / a);
            out[2] = static_cast<uint8_t>(((v & 0xff) * 255 + a / 2) / a);
            out[3] = static_cast<uint8_t>(a);
        }
    }
    return rgba;
}

// What a picture is made from, as a short text: the asset's bytes or the
// run-time pixels, and the size asked (FNV-1a, enough to notice a change).
std::string Fingerprint(const Sprite& sprite, int width, int height) {
    uint64_t h = 14695981039346656037ull;
    auto mix = [&h](std::string_view bytes) {
        for (unsigned char c : bytes) h = (h ^ c) * 1099511628211ull;
    };
    if (!sprite.asset.empty())
        mix(Assets::Get(sprite.asset));
    else
        mix({reinterpret_cast<const char*>(sprite.pixels.data()), sprite.pixels.size()});
    std::ostringstream out;
    out << std::hex << h << " " << std::dec << width << "x" << height << "\n";
    return out.str();
}

}  // namespace

bool SpriteIntrinsicSize(const Sprite& sprite, float& width, float& height) {
    if (!sprite.asset.empty()) {
        RsvgHandle* svg = SvgFor(sprite.asset);
        if (!svg) return false;
        double w, h;
        SvgSize(svg, w, h);
        width = static_cast<float>(w);
        height = static_cast<float>(h);
        return true;
    }
    if (sprite.pixelWidth <= 0 || sprite.pixelHeight <= 0) return false;
    width = static_cast<float>(sprite.pixelWidth);
    height = static_cast<float>(sprite.pixelHeight);
    return true;
}

bool RasterizeSprite(const Sprite& sprite, int width, int height, uint8_t* into, size_t stripBytes) {
    if (!into || width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) return false;
    // Drawn straight into the caller's buffer and turned into straight RGBA
    // where it lies: a separate cairo surface would be one more copy of the
    // picture at the moment librsvg's own layers are alive.
    SurfacePtr s = RenderSurface(sprite, width, height, into, stripBytes);
    if (!s) return false;
    s.reset();  // the pixels stay in `into`
    const size_t pixels = static_cast<size_t>(width) * static_cast<size_t>(height);
    uint8_t* out = into;
    for (size_t i = 0; i < pixels; ++i, out += 4) {
        uint32_t v;  // native-endian premultiplied ARGB
        std::memcpy(&v, out, sizeof v);
        const uint32_t a = v >> 24;
        if (a == 0) {
            out[0] = out[1] = out[2] = out[3] = 0;
            continue;
        }
        out[0] = static_cast<uint8_t>(((v >> 16) & 0xff) * 255 / a);
        out[1] = static_cast<uint8_t>(((v >> 8) & 0xff) * 255 / a);
        out[2] = static_cast<uint8_t>((v & 0xff) * 255 / a);
        out[3] = static_cast<uint8_t>(a);
    }
    return true;
}

bool RasterizeSprite(const Sprite& sprite, int width, int height, std::vector<uint8_t>& rgba,
                     size_t stripBytes) {
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) return false;
    rgba.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    if (RasterizeSprite(sprite, width, height, rgba.data(), stripBytes)) return true;
    rgba.clear();
    return false;
}

bool SavePng(const Sprite& sprite, int width, int height, const std::string& path) {
    SurfacePtr s = RenderSurface(sprite, width, height);
    if (!s) {
        spdlog::warn("nothing to write to '{}': the sprite '{}' cannot be drawn at {}x{}", path, sprite.name,
                     width, height);
        return false;
    }
    std::vector<uint8_t> rgba = Unpremultiply(s.get());
    return WriteRgba(rgba.data(), width, height, path);
}

bool SavePngIfChanged(const Sprite& sprite, int width, int height, const std::string& path) {
    // The stamp also holds the file's length, so a cut-short or replaced file is written again.
    const std::string stampPath = path + ".source";
    const std::string source = Fingerprint(sprite, width, height);
    auto stampOf = [&](uintmax_t bytes) { return source + std::to_string(bytes) + " bytes\n"; };
    std::error_code ec;
    const uintmax_t bytes = std::filesystem::file_size(path, ec);
    std::string stamp;
    if (!ec && ReadWholeFile(stampPath, stamp) && stamp == stampOf(bytes)) return true;
    if (!SavePng(sprite, width, height, path)) return false;
    const uintmax_t written = std::filesystem::file_size(path, ec);
    // Without its stamp the picture is simply written again next time.
    std::string error;
    if (!ec && !WriteFileAtomically(stampPath, stampOf(written), &error))
        spdlog::warn("the stamp of {} is not kept ({}); the picture is written again next time", path, error);
    return true;
}

bool WritePng(const std::vector<uint8_t>& rgba, int width, int height, const std::string& path) {
    if (width <= 0 || height <= 0 || rgba.size() < static_cast<size_t>(width) * height * 4) return false;
    return WriteRgba(rgba.data(), width, height, path);
}

}  // namespace engine
