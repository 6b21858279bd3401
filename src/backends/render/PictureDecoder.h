#pragma once
// Turns downloaded bytes into a run-time picture. Only PNG and JPEG are
// accepted, told apart by their signatures, and only up to a size that a
// phone can hold, checked from the header before anything is decoded: the
// bytes come from the web and are never trusted.
#include <string>

#include "engine/ui/Sprite.h"

namespace engine {

// Largest width or height accepted, in pixels.
constexpr int kMaxPictureSide = 4096;

// The picture, or nullptr with the reason in *error (when given).
SpritePtr DecodePicture(const std::string& bytes, const std::string& name, std::string* error = nullptr);

}  // namespace engine
