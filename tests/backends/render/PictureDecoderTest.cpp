// Downloaded bytes become a picture only when they are a PNG or JPEG of a
// sane size; everything else is refused with a reason, never decoded blindly.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "backends/render/PictureDecoder.h"
#include "backends/render/SpriteRaster.h"

namespace {

constexpr int kW = 6;
constexpr int kH = 4;

std::string ReadAndRemove(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::filesystem::remove(path);
    return bytes;
}

std::filesystem::path TempPath(const char* ext) {
    return std::filesystem::temp_directory_path() / ("picture-decoder-" + std::to_string(::getpid()) + ext);
}

std::string MakePng() {
    std::vector<uint8_t> rgba(static_cast<size_t>(kW) * kH * 4, 255);
    for (size_t i = 0; i < rgba.size(); i += 4) rgba[i + 1] = 0;  // magenta
    const auto path = TempPath(".png");
    EXPECT_TRUE(engine::WritePng(rgba, kW, kH, path.string()));
    return ReadAndRemove(path);
}

std::string MakeJpeg() {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_RGBA32);
    EXPECT_NE(s, nullptr);
    if (!s) return {};
    SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 20, 120, 220, 255));
    const auto path = TempPath(".jpg");
    EXPECT_EQ(IMG_SaveJPG(s, path.string().c_str(), 90), 0) << IMG_GetError();
    SDL_FreeSurface(s);
    return ReadAndRemove(path);
}

// The same bytes with the header's declared width and height changed.
std::string PngDeclaring(std::string png, uint32_t side) {
    for (size_t at : {16u, 20u})
        for (int i = 0; i < 4; ++i) png[at + i] = static_cast<char>((side >> (8 * (3 - i))) & 0xFF);
    return png;
}

std::string JpegDeclaring(std::string jpeg, uint16_t side) {
    for (size_t at = 2; at + 9 <= jpeg.size(); ++at) {
        const auto m = static_cast<unsigned char>(jpeg[at + 1]);
        if (static_cast<unsigned char>(jpeg[at]) == 0xFF && (m == 0xC0 || m == 0xC2)) {
            for (size_t off : {5u, 7u}) {
                jpeg[at + off] = static_cast<char>(side >> 8);
                jpeg[at + off + 1] = static_cast<char>(side & 0xFF);
            }
            return jpeg;
        }
    }
    ADD_FAILURE() << "no frame header in the JPEG";
    return jpeg;
}

TEST(PictureDecoder, PngAndJpegDecodeToTheirSize) {
    const std::string png = MakePng();
    const std::string jpeg = MakeJpeg();
    for (const std::string* bytes : {&png, &jpeg}) {
        std::string error = "stale";
        engine::SpritePtr sprite = engine::DecodePicture(*bytes, "remote", &error);
        ASSERT_NE(sprite, nullptr) << error;
        EXPECT_EQ(error, "");
        EXPECT_EQ(sprite->name, "remote");
        EXPECT_TRUE(sprite->asset.empty());
        EXPECT_EQ(sprite->pixelWidth, kW);
        EXPECT_EQ(sprite->pixelHeight, kH);
        ASSERT_EQ(sprite->pixels.size(), static_cast<size_t>(kW) * kH * 4);
    }
    // The PNG's colour comes through in RGBA order.
    engine::SpritePtr sprite = engine::DecodePicture(png, "remote");
    EXPECT_EQ(sprite->pixels[0], 255);
    EXPECT_EQ(sprite->pixels[1], 0);
    EXPECT_EQ(sprite->pixels[2], 255);
    EXPECT_EQ(sprite->pixels[3], 255);
}

TEST(PictureDecoder, BytesThatAreNotASanePictureAreRefused) {
    const std::string png = MakePng();
    const std::string jpeg = MakeJpeg();
    struct Case {
        const char* what;
        std::string bytes;
    };
    const Case cases[] = {
        {"nothing", ""},
        {"a web page", "<!doctype html><html><body>moved</body></html>"},
        {"a GIF", "GIF89a\x01\x00\x01\x00\x00\x00\x00;"},
        {"the PNG signature alone", png.substr(0, 8)},
        {"a PNG cut after its header", png.substr(0, 40)},
        {"a PNG declaring 32768 pixels a side", PngDeclaring(png, 0x8000)},
        {"a PNG declaring no pixels", PngDeclaring(png, 0)},
        {"a JPEG start marker alone", jpeg.substr(0, 3)},
        {"a JPEG declaring 32768 pixels a side", JpegDeclaring(jpeg, 0x8000)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error;
        EXPECT_EQ(engine::DecodePicture(c.bytes, "remote", &error), nullptr);
        EXPECT_FALSE(error.empty());
    }
}

// A PNG whose bKGD chunk claims 0x2002 bytes: a decoder that takes a short read
// for more data goes round that chunk for ever, printing a warning each time.
TEST(PictureDecoder, APngWithALyingChunkLengthIsRefusedNotLoopedOver) {
    std::ifstream in(std::string(CARROM_TEST_DATA) + "/png-bkgd-length-loop.png", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_EQ(bytes.size(), 267u);
    std::string error;
    EXPECT_EQ(engine::DecodePicture(bytes, "remote", &error), nullptr);
    EXPECT_NE(error.find("cut short"), std::string::npos) << error;
    engine::DecodedPicture picture;
    EXPECT_FALSE(engine::DecodePictureHere(bytes, engine::kMaxPictureSide, picture, error));
}

// A broken chunk after another: libpng warns once each, and past a few the
// file is given up rather than warned about without end.
TEST(PictureDecoder, APngOfManyBrokenChunksIsGivenUp) {
    const std::string png = MakePng();
    std::string chunk("\0\0\0\1bKGD\0\0\0\0\0", 13);  // a bKGD of the wrong length, bad CRC
    std::string many = png.substr(0, 33);             // signature and IHDR
    for (int i = 0; i < 200; ++i) many += chunk;
    many += png.substr(33);
    std::string error;
    EXPECT_EQ(engine::DecodePicture(many, "remote", &error), nullptr);
    EXPECT_FALSE(error.empty());
}

// A large picture arrives at the size it is asked for, its colour kept, and
// a small one as it is.
TEST(PictureDecoder, ALargePictureIsScaledDownToTheSizeAskedFor) {
    struct Case {
        const char* what;
        int w, h, maxSide, wantW, wantH;
    };
    const Case cases[] = {
        {.what = "wide", .w = 1000, .h = 600, .maxSide = 100, .wantW = 100, .wantH = 60},
        {.what = "tall", .w = 300, .h = 900, .maxSide = 90, .wantW = 30, .wantH = 90},
        {.what = "already small", .w = 40, .h = 20, .maxSide = 100, .wantW = 40, .wantH = 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> rgba(static_cast<size_t>(c.w) * c.h * 4);
        for (size_t i = 0; i < rgba.size(); i += 4) {
            rgba[i] = 10;
            rgba[i + 1] = 200;
            rgba[i + 2] = 30;
            rgba[i + 3] = 255;
        }
        const auto path = TempPath(".png");
        ASSERT_TRUE(engine::WritePng(rgba, c.w, c.h, path.string()));
        const std::string png = ReadAndRemove(path);
        std::string error;
        engine::SpritePtr sprite = engine::DecodePicture(png, "remote", &error, c.maxSide);
        ASSERT_NE(sprite, nullptr) << error;
        EXPECT_EQ(sprite->pixelWidth, c.wantW);
        EXPECT_EQ(sprite->pixelHeight, c.wantH);
        ASSERT_EQ(sprite->pixels.size(), static_cast<size_t>(c.wantW) * c.wantH * 4);
        EXPECT_EQ(sprite->pixels[0], 10);
        EXPECT_EQ(sprite->pixels[1], 200);
        EXPECT_EQ(sprite->pixels[3], 255);
    }
}

// Half clear, half opaque red: the clear half's colour does not darken the mix.
TEST(PictureDecoder, ScalingWeighsColourByCoverage) {
    engine::DecodedPicture p;
    p.width = 2;
    p.height = 1;
    p.rgba = {0, 0, 0, 0, 255, 0, 0, 255};
    engine::DecodedPicture one = engine::ScaleToFit(p, 1);
    ASSERT_EQ(one.width, 1);
    ASSERT_EQ(one.height, 1);
    EXPECT_EQ(one.rgba[0], 255);
    EXPECT_EQ(one.rgba[3], 127);
}

}  // namespace
