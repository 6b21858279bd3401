// A downloaded picture as the decoding child sees it: any bytes. A picture
// that decodes comes out within the size asked for, with its pixels all
// there; one that does not gives a reason. Nothing loops: libFuzzer's
// timeout would report it.
#include <cstdint>
#include <string>

#include "FuzzCheck.h"
#include "backends/render/PictureDecoder.h"

namespace {
constexpr int kShownSide = 48;  // an icon's size, so large inputs are scaled as the game scales them
// The game's child may take 16 M pixels (64 MB) and dies with them; a fuzz
// process decodes input after input, so it takes 65536.
constexpr int64_t kFuzzPixels = 256 * 256;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    engine::DecodedPicture picture;
    std::string error;
    if (!engine::DecodePictureHere(bytes, kShownSide, picture, error, kFuzzPixels)) {
        FUZZ_CHECK(!error.empty());
        return 0;
    }
    FUZZ_CHECK(error.empty());
    FUZZ_CHECK(picture.width >= 1 && picture.width <= kShownSide);
    FUZZ_CHECK(picture.height >= 1 && picture.height <= kShownSide);
    FUZZ_CHECK(picture.rgba.size() == static_cast<size_t>(picture.width) * picture.height * 4);
    return 0;
}
