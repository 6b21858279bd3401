#pragma once
// Sprites to pixels, with no window or renderer: SVG assets through librsvg
// and cairo at the exact size asked, run-time pixel sprites scaled by cairo.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/ui/Sprite.h"

namespace engine {

// The sprite's own size in pixels: the SVG's width and height (or viewBox),
// or the run-time pixel size. False when the sprite has nothing to show.
bool SpriteIntrinsicSize(const Sprite& sprite, float& width, float& height);

// Bytes of a strip of a large SVG picture drawn at a time (see PlanStrips).
constexpr size_t kSvgStripBytes = size_t{256} << 10;

// Straight (not premultiplied) RGBA8, row by row, width * height * 4 bytes,
// stretched to fill the size. False (and a warning) for a broken asset.
// `stripBytes` bounds the strips an SVG is drawn in (SIZE_MAX: whole).
bool RasterizeSprite(const Sprite& sprite, int width, int height, std::vector<uint8_t>& rgba,
                     size_t stripBytes = kSvgStripBytes);
// The same into a buffer of the caller's, width * height * 4 bytes (a
// texture's own pixels, so the picture is never in memory twice).
bool RasterizeSprite(const Sprite& sprite, int width, int height, uint8_t* into,
                     size_t stripBytes = kSvgStripBytes);

// How a large SVG picture is drawn in strips, so that librsvg's own surfaces
// (several the size of what it draws, while a filter runs) are a strip's
// size: `rows` of the picture at a time, each drawn with `halo` rows more
// above and below where a blur reads them. A strip drawn is at most
// stripBytes, or four halos when that is more. rows 0: drawn whole (a
// picture of one strip or less, an SVG with no size in pixels, or with a
// filter that reads further than a halo: an offset, a tile, a lighting, a
// blur under a scaling transform).
struct StripPlan {
    int rows = 0;
    int halo = 0;
};
StripPlan PlanStrips(const std::string& asset, int width, int height, size_t stripBytes = kSvgStripBytes);

// Rasterises the sprite at width x height and writes a PNG. The file is
// written beside the target and renamed over it, so a failed write leaves
// any older file as it was. False (and a warning) on failure.
bool SavePng(const Sprite& sprite, int width, int height, const std::string& path);

// The same, but only when the file is missing or was made from another
// picture or size: a small "<path>.source" file beside it records what it was
// made from. True when the file is up to date afterwards.
bool SavePngIfChanged(const Sprite& sprite, int width, int height, const std::string& path);

// Writes straight RGBA8 pixels as a PNG, with the same safe replace.
bool WritePng(const std::vector<uint8_t>& rgba, int width, int height, const std::string& path);

}  // namespace engine
