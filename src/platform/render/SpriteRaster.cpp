/*
 * Draws a sprite, either an SVG asset or run-time RGBA pixels, at a requested size and delivers it
 * as RGBA bytes or a PNG file. RasterizeSprite and SavePng both start from RenderSurface, whose
 * result is in cairo's premultiplied ARGB32, while the RGBA buffers going in and out hold straight
 * alpha, so pixels are converted at each crossing. WritePng packs ready pixels without rendering,
 * and both PNG routes end in WriteSurface.
 */
#include "platform/render/SpriteRaster.h"

#include <cairo.h>
#include <librsvg/rsvg.h>
#include <spdlog/spdlog.h>

#include <map>
#include <memory>

#include "platform/Assets.h"
#include "platform/services/AtomicFile.h"

namespace engine {

namespace {

// At the limit on both sides a surface takes 8192 x 8192 x 4 bytes, or 256 MiB.
constexpr int kMaxSide = 8192;  // pixels; larger requests are refused, not attempted

// unique_ptr does not call its deleter for null, so the null entries SvgFor stores for failed
// assets never reach g_object_unref.
struct HandleDeleter {
    void operator()(RsvgHandle* h) const { g_object_unref(h); }
};
struct SurfaceDeleter {
    void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
using SurfacePtr = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;

// Parsed once per asset: a board redraws its SVG at every new size.
RsvgHandle* SvgFor(const std::string& asset) {
    // The map owns the handles for the life of the process and callers only borrow them, so they
    // must not unref the result. It has no lock: calls that reach it must not overlap on different
    // threads.
    static std::map<std::string, std::unique_ptr<RsvgHandle, HandleDeleter>> parsed;
    if (auto it = parsed.find(asset); it != parsed.end()) return it->second.get();
    std::string_view bytes = Assets::Get(asset);
    RsvgHandle* handle = nullptr;
    if (!bytes.empty()) {
        GError* error = nullptr;
        handle =
            rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(bytes.data()), bytes.size(), &error);
        if (!handle) {
            spdlog::warn("cannot read the SVG '{}': {}", asset, error ? error->message : "unknown error");
            if (error) g_error_free(error);
        }
    } else {
        spdlog::warn("no asset '{}' to draw", asset);
    }
    parsed[asset].reset(handle);  // a failure is remembered too: warned once
    return handle;
}

// Tries the size in pixels, then the viewBox, then a fixed square. Both outputs are above zero on
// every path, which RenderSurface relies on when it divides by them.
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

// A premultiplied ARGB32 cairo surface of the sprite stretched to w x h.
SurfacePtr RenderSurface(const Sprite& sprite, int w, int h) {
    if (w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide) return nullptr;
    SurfacePtr out(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h));
    // cairo reports a failed creation through the status of the surface it returns, not through a
    // null pointer.
    if (cairo_surface_status(out.get()) != CAIRO_STATUS_SUCCESS) return nullptr;
    cairo_t* cr = cairo_create(out.get());
    bool ok = false;
    if (!sprite.asset.empty()) {
        if (RsvgHandle* svg = SvgFor(sprite.asset)) {
            double iw, ih;
            SvgSize(svg, iw, ih);
            // Each axis has its own factor, so the picture is stretched to fill: a 100 x 50 SVG
            // drawn at 200 x 200 is scaled by 2 and 4. The viewport below stays in the SVG's own
            // units because this scale already applies.
            cairo_scale(cr, w / iw, h / ih);
            RsvgRectangle viewport{0, 0, iw, ih};
            GError* error = nullptr;
            ok = rsvg_handle_render_document(svg, cr, &viewport, &error);
            if (!ok) {
                spdlog::warn("cannot draw the SVG '{}': {}", sprite.asset,
                             error ? error->message : "unknown error");
                if (error) g_error_free(error);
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
            // cairo chooses the row length in bytes, so rows are found through the stride and not
            // by assuming width * 4.
            auto* row = reinterpret_cast<uint32_t*>(data + y * stride);
            const uint8_t* in = &sprite.pixels[static_cast<size_t>(y) * sprite.pixelWidth * 4];
            for (int x = 0; x < sprite.pixelWidth; ++x, in += 4) {
                uint32_t a = in[3];
                // Premultiplies with integer division: red 200 at alpha 128 becomes 25600 / 255,
                // that is 100.
                uint32_t r = in[0] * a / 255, g = in[1] * a / 255, b = in[2] * a / 255;
                // ARGB32 is a 32-bit word in native byte order with alpha on top, so shifts build
                // it correctly on any machine.
                row[x] = (a << 24) | (r << 16) | (g << 8) | b;
            }
        }
        // Tells cairo that the pixels were changed behind its back; it needs this before the
        // surface is used as a source.
        cairo_surface_mark_dirty(src.get());
        cairo_scale(cr, static_cast<double>(w) / sprite.pixelWidth,
                    static_cast<double>(h) / sprite.pixelHeight);
        cairo_set_source_surface(cr, src.get(), 0, 0);
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
        cairo_paint(cr);
        ok = true;
    }
    // cr is a raw pointer, so it is released here, ahead of the failure return, for both outcomes.
    cairo_destroy(cr);
    if (!ok) return nullptr;
    // Finishes any pending drawing, so that callers can read the pixel memory directly.
    cairo_surface_flush(out.get());
    return out;
}

// cairo calls this repeatedly with pieces of the encoded file; closure is the std::string that
// WriteSurface passes in.
cairo_status_t AppendBytes(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

// Encoded in memory, then written like every other file of ours: a fresh
// temporary beside the target (exclusive, no symlink followed), renamed over it.
bool WriteSurface(cairo_surface_t* surface, const std::string& path) {
    // The whole PNG is built before the file is touched, so an encoding failure leaves an existing
    // picture as it was.
    std::string png, error;
    if (cairo_surface_write_to_png_stream(surface, &AppendBytes, &png) != CAIRO_STATUS_SUCCESS) {
        spdlog::warn("cannot encode the picture '{}'", path);
        return false;
    }
    if (!WriteFileAtomically(path, png, &error)) {
        spdlog::warn("cannot write the picture '{}': {}", path, error);
        return false;
    }
    return true;
}

}  // namespace

// On false, width and height are left untouched. As in RenderSurface, a sprite with an asset name
// is judged by the asset alone, even if it also holds pixels.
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

bool RasterizeSprite(const Sprite& sprite, int width, int height, std::vector<uint8_t>& rgba) {
    SurfacePtr s = RenderSurface(sprite, width, height);
    if (!s) return false;
    const unsigned char* data = cairo_image_surface_get_data(s.get());
    int stride = cairo_image_surface_get_stride(s.get());
    // The output rows are packed with no padding, whatever the stride of the surface. On failure
    // the function has already returned and rgba keeps its old contents.
    rgba.resize(static_cast<size_t>(width) * height * 4);
    uint8_t* out = rgba.data();
    for (int y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(data + y * stride);
        for (int x = 0; x < width; ++x, out += 4) {
            uint32_t v = row[x], a = v >> 24;
            // A fully transparent pixel has no colour left to recover, and dividing by its alpha
            // would be a division by zero.
            if (a == 0) {
                out[0] = out[1] = out[2] = out[3] = 0;
                continue;
            }
            // Undoes the premultiplying. A channel of 100 at alpha 128 gives 25500 / 128, that is
            // 199, where the source may have been 200; the lower the alpha, the coarser the
            // result. Premultiplied channels do not exceed alpha, so the quotient stays within
            // 255.
            out[0] = static_cast<uint8_t>(((v >> 16) & 0xff) * 255 / a);
            out[1] = static_cast<uint8_t>(((v >> 8) & 0xff) * 255 / a);
            out[2] = static_cast<uint8_t>((v & 0xff) * 255 / a);
            out[3] = static_cast<uint8_t>(a);
        }
    }
    return true;
}

bool SavePng(const Sprite& sprite, int width, int height, const std::string& path) {
    SurfacePtr s = RenderSurface(sprite, width, height);
    if (!s) {
        spdlog::warn("nothing to write to '{}': the sprite '{}' cannot be drawn at {}x{}", path, sprite.name,
                     width, height);
        return false;
    }
    return WriteSurface(s.get(), path);
}

bool WritePng(const std::vector<uint8_t>& rgba, int width, int height, const std::string& path) {
    // The cast makes the product size_t, so it is not computed in int, where large sides could
    // overflow. A longer buffer is accepted and its tail ignored.
    if (width <= 0 || height <= 0 || rgba.size() < static_cast<size_t>(width) * height * 4) return false;
    SurfacePtr s(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
    if (cairo_surface_status(s.get()) != CAIRO_STATUS_SUCCESS) return false;
    cairo_surface_flush(s.get());
    unsigned char* data = cairo_image_surface_get_data(s.get());
    int stride = cairo_image_surface_get_stride(s.get());
    const uint8_t* in = rgba.data();
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(data + y * stride);
        for (int x = 0; x < width; ++x, in += 4) {
            uint32_t a = in[3];
            // Premultiplies as RenderSurface does, since the PNG writer expects a surface in
            // cairo's own format.
            row[x] = (a << 24) | ((in[0] * a / 255) << 16) | ((in[1] * a / 255) << 8) | (in[2] * a / 255);
        }
    }
    cairo_surface_mark_dirty(s.get());
    return WriteSurface(s.get(), path);
}

}  // namespace engine
