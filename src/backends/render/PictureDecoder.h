#pragma once
// Turns downloaded bytes into a run-time picture. Only PNG and JPEG are
// accepted, told apart by their signatures, and only up to a size that a
// phone can hold, checked from the header before anything is decoded: the
// bytes come from the web and are never trusted.
//
// Nor is the decoder trusted: whatever a library does with a hostile file
// (loop for ever, allocate without end, crash), the decoding runs in a child
// process with a deadline and a memory limit (backends/os/BoundedChild.h),
// so it can stall or exhaust nothing but that child. PNGs are read with
// libpng directly, with its own limits, a reader that stops at the end of the
// bytes and its warnings counted rather than printed; JPEGs with SDL_image.
// The picture is scaled down in the child to the size it is shown at, so a
// large download never costs the game more than that size's pixels.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/ui/Sprite.h"

namespace engine {

// Largest width or height accepted, in pixels, and the most pixels in all.
constexpr int kMaxPictureSide = 4096;
constexpr int64_t kMaxPicturePixels = int64_t{kMaxPictureSide} * kMaxPictureSide;

// Decoded pixels, RGBA8, rows packed.
struct DecodedPicture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;
};

// Decodes in this process, scaled down (aspect kept) so that neither side is
// larger than maxSide, and refusing a picture of more than maxPixels (at
// most kMaxPicturePixels). Only for a process that may die of it: the child
// of DecodePicture, and the fuzz target (which asks fewer pixels, so that one
// process can decode input after input within its memory).
bool DecodePictureHere(const std::string& bytes, int maxSide, DecodedPicture& out, std::string& error,
                       int64_t maxPixels = kMaxPicturePixels);

// The picture, at most maxSide pixels a side, or nullptr with the reason in
// *error (when given). Blocks for the child's deadline at most: call it off the
// main thread (PictureTask does).
SpritePtr DecodePicture(const std::string& bytes, const std::string& name, std::string* error = nullptr,
                        int maxSide = kMaxPictureSide);

// Box-filters RGBA8 pixels down to fit maxSide (alpha-weighted, so a clear
// pixel's colour does not bleed); a picture that fits is returned as it is.
DecodedPicture ScaleToFit(DecodedPicture picture, int maxSide);

}  // namespace engine
