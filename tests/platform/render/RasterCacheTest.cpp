// The on-disk cache of rasterised SVGs: a later run reads back exactly the
// pixels librsvg would draw, and a file that is not what it claims to be is
// drawn and written again rather than shown.
#include <gtest/gtest.h>

#include <filesystem>

#include "../services/ServicesTestUtil.h"
#include "platform/render/RasterCache.h"
#include "platform/render/SpriteRaster.h"

using namespace engine;

TEST(RasterCache, ALaterRunReadsBackTheSamePixelsAndABadFileIsDrawnAgain) {
    testutil::TempDir dir;
    SpritePtr logo = LoadSprite("dev/logo.svg");
    ASSERT_TRUE(logo);
    std::vector<uint8_t> drawn;
    // The reference picture is drawn without any cache, and every 96 by 80 result below is
    // compared with it.
    ASSERT_TRUE(RasterizeSprite(*logo, 96, 80, drawn));

    const std::string folder = dir / "pictures";  // made on the first write
    std::vector<uint8_t> first, again;
    {
        // The inner scope ends this cache before the next one is made, so only the file can carry
        // the picture over.
        RasterCache cache(folder);
        ASSERT_TRUE(cache.Rasterize(*logo, 96, 80, first));
        EXPECT_EQ(first, drawn);
        EXPECT_EQ(cache.GetStats().misses, 1);
        EXPECT_EQ(cache.GetStats().writes, 1);
    }
    RasterCache later(folder);  // the next launch
    const std::string file = later.PathFor(*logo, 96, 80);
    ASSERT_TRUE(std::filesystem::exists(file));
    ASSERT_TRUE(later.Rasterize(*logo, 96, 80, again));
    EXPECT_EQ(again, drawn) << "read back, pixel for pixel";
    EXPECT_EQ(later.GetStats().hits, 1);

    std::vector<uint8_t> other;
    ASSERT_TRUE(later.Rasterize(*logo, 80, 96, other));
    // Both sizes hold 7680 pixels, so telling them apart takes width and height in order, not just
    // the amount of data.
    EXPECT_EQ(later.GetStats().misses, 1) << "another size is another picture";
    EXPECT_NE(later.PathFor(*logo, 80, 96), file);

    // Cut short, grown, or written over with something else: never trusted.
    const std::string good = testutil::ReadText(file);
    // Some damaged files differ in length and one has the right length with wrong contents, so
    // checking the size alone is not enough to pass.
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"cut short", good.substr(0, good.size() - 1)},
        {"grown", good + "x"},
        {"header only", good.substr(0, 24)},
        {"another program's file", std::string(good.size(), 'z')},
        {"empty", ""},
    };
    for (const Case& c : cases) {
        testutil::WriteText(file, c.bytes);
        // A new cache for each case starts its counts at zero and has no earlier result of its own
        // to fall back on.
        RasterCache cache(folder);
        std::vector<uint8_t> pixels;
        ASSERT_TRUE(cache.Rasterize(*logo, 96, 80, pixels)) << c.what;
        EXPECT_EQ(pixels, drawn) << c.what;
        EXPECT_EQ(cache.GetStats().hits, 0) << c.what;
        // Comparing with the first file byte for byte also requires that writing the same picture
        // twice gives the same file.
        EXPECT_EQ(testutil::ReadText(file), good) << c.what << ": written again";
    }
}

TEST(RasterCache, RunTimePicturesTinyPicturesAndNoFolderAreNotCached) {
    testutil::TempDir dir;
    // This sprite brings its own pixels, four bytes for its single one, instead of being loaded
    // from an asset.
    auto dot = std::make_shared<Sprite>();
    dot->pixelWidth = dot->pixelHeight = 1;
    dot->pixels = {255, 0, 0, 255};
    SpritePtr logo = LoadSprite("dev/logo.svg");
    std::vector<uint8_t> pixels;

    RasterCache cache(dir.Path());
    ASSERT_TRUE(cache.Rasterize(*dot, 100, 100, pixels));
    ASSERT_TRUE(cache.Rasterize(*logo, 16, 16, pixels));
    // Neither request counts even as a miss: they go past the cache altogether, the second because
    // 16 by 16 is too small to be worth a file.
    EXPECT_EQ(cache.GetStats().misses + cache.GetStats().hits, 0);
    EXPECT_TRUE(dir.Entries().empty());

    // An empty folder name switches off storing, but drawing must still work.
    RasterCache none("");
    ASSERT_TRUE(none.Rasterize(*logo, 96, 80, pixels));
    EXPECT_EQ(none.GetStats().writes, 0);
    // Loading a missing picture still returns a sprite that can be dereferenced; the failure shows
    // only when it is drawn.
    EXPECT_FALSE(none.Rasterize(*LoadSprite("dev/no_such_picture.svg"), 96, 80, pixels))
        << "a broken asset still fails";
}
