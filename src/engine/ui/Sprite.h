#pragma once
// A picture: an SVG from assets/ (rendered at the size it is drawn) or pixels
// made at run time (a downloaded image). Sprites are shared and compared by
// identity: two images "show the same picture" when they hold the same Sprite.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

struct Sprite {
    std::string name;
    std::string asset;   // path under assets/, e.g. "carrom/board_wood.svg"
    int pixelWidth = 0;  // run-time pixels, RGBA8, when asset is empty
    int pixelHeight = 0;
    std::vector<uint8_t> pixels;
    uint64_t version = 0;  // bumped when pixels change, so caches refresh
};
using SpritePtr = std::shared_ptr<const Sprite>;

// The sprite for an asset, made once and shared.
SpritePtr LoadSprite(const std::string& assetPath);

// Rasterises the sprite at width x height and writes a PNG; false (and a
// logged warning) when it cannot.
bool SavePng(const Sprite& sprite, int width, int height, const std::string& path);
// The same, only when the file is missing or was made from another picture or size.
bool SavePngIfChanged(const Sprite& sprite, int width, int height, const std::string& path);

}  // namespace engine
