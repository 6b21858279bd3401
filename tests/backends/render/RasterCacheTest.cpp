// The on-disk cache of rasterised SVGs: a later run reads back exactly the
// pixels librsvg would draw, and a file that is not what it claims to be is
// drawn and written again rather than shown.
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <filesystem>

#include "../os/ServicesTestUtil.h"
#include "backends/os/AtomicFile.h"
#include "backends/render/RasterCache.h"
#include "backends/render/SpriteRaster.h"

using namespace engine;

TEST(RasterCache, ALaterRunReadsBackTheSamePixelsAndABadFileIsDrawnAgain) {
    testutil::TempDir dir;
    SpritePtr logo = LoadSprite("dev/logo.svg");
    ASSERT_TRUE(logo);
    std::vector<uint8_t> drawn;
    ASSERT_TRUE(RasterizeSprite(*logo, 96, 80, drawn));

    const std::string folder = dir / "pictures";  // made on the first write
    std::vector<uint8_t> first, again;
    {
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
    EXPECT_EQ(later.GetStats().misses, 1) << "another size is another picture";
    EXPECT_NE(later.PathFor(*logo, 80, 96), file);

    // Cut short, grown, or written over with something else: never trusted.
    const std::string good = testutil::ReadText(file);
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
        RasterCache cache(folder);
        std::vector<uint8_t> pixels;
        ASSERT_TRUE(cache.Rasterize(*logo, 96, 80, pixels)) << c.what;
        EXPECT_EQ(pixels, drawn) << c.what;
        EXPECT_EQ(cache.GetStats().hits, 0) << c.what;
        EXPECT_EQ(testutil::ReadText(file), good) << c.what << ": written again";
    }
}

TEST(RasterCache, RunTimePicturesAndNoFolderAreNotCachedTinyPicturesAre) {
    testutil::TempDir dir;
    auto dot = std::make_shared<Sprite>();
    dot->pixelWidth = dot->pixelHeight = 1;
    dot->pixels = {255, 0, 0, 255};
    SpritePtr logo = LoadSprite("dev/logo.svg");
    std::vector<uint8_t> pixels;

    RasterCache cache(dir.Path());
    ASSERT_TRUE(cache.Rasterize(*dot, 100, 100, pixels));
    EXPECT_EQ(cache.GetStats().misses + cache.GetStats().hits, 0);
    EXPECT_TRUE(dir.Entries().empty());
    // A launch that finds even its smallest pictures cached never needs librsvg.
    std::vector<uint8_t> tiny, again;
    ASSERT_TRUE(cache.Rasterize(*logo, 16, 16, tiny));
    RasterCache later(dir.Path());
    ASSERT_TRUE(later.Rasterize(*logo, 16, 16, again));
    EXPECT_EQ(later.GetStats().hits, 1);
    EXPECT_EQ(again, tiny);

    RasterCache none("");
    ASSERT_TRUE(none.Rasterize(*logo, 96, 80, pixels));
    EXPECT_EQ(none.GetStats().writes, 0);
    EXPECT_FALSE(none.Rasterize(*LoadSprite("dev/no_such_picture.svg"), 96, 80, pixels))
        << "a broken asset still fails";
}

namespace {

// The number the next temporary of this process will carry: one whole-file
// write into `folder`, watched for the name it creates.
unsigned long NextTemporaryNumber(const std::string& folder) {
    int watch = inotify_init1(IN_CLOEXEC);
    EXPECT_GE(watch, 0);
    inotify_add_watch(watch, folder.c_str(), IN_CREATE);
    EXPECT_TRUE(WriteFileAtomically(folder + "/probe", "x"));
    alignas(inotify_event) char events[4096];
    EXPECT_GT(read(watch, events, sizeof events), 0);
    close(watch);
    std::filesystem::remove(folder + "/probe");
    const std::string name = reinterpret_cast<const inotify_event*>(events)->name;  // probe.tmp-<pid>-<n>
    EXPECT_NE(name.find(".tmp-"), std::string::npos) << name;
    return std::stoul(name.substr(name.rfind('-') + 1)) + 1;
}

}  // namespace

TEST(RasterCache, ALinkPlantedWhereAPictureIsWrittenIsNotFollowed) {
    // The cache used to write "<file>.<pid>.part" with a plain open: a link
    // planted at that name had the pixels written through it.
    SpritePtr logo = LoadSprite("dev/logo.svg");
    struct Case {
        const char* what;
        std::vector<std::string> (*names)(const std::string& file, unsigned long next);
    } cases[] = {
        {"at the name it once wrote to",
         [](const std::string& file, unsigned long) {
             return std::vector<std::string>{file + "." + std::to_string(getpid()) + ".part"};
         }},
        {"at its next temporaries",
         [](const std::string& file, unsigned long next) {
             std::vector<std::string> names;
             for (unsigned long n = next; n < next + 4; ++n)
                 names.push_back(file + ".tmp-" + std::to_string(getpid()) + "-" + std::to_string(n));
             return names;
         }},
        {"at the picture's own name",
         [](const std::string& file, unsigned long) { return std::vector<std::string>{file}; }},
    };
    for (const Case& c : cases) {
        testutil::TempDir dir;
        const std::string victim = dir / "victim.txt";
        testutil::WriteText(victim, "private");
        RasterCache cache(dir.Path());
        const std::string file = cache.PathFor(*logo, 96, 80);
        for (const std::string& name : c.names(file, NextTemporaryNumber(dir.Path())))
            std::filesystem::create_symlink(victim, name);
        std::vector<uint8_t> pixels;
        ASSERT_TRUE(cache.Rasterize(*logo, 96, 80, pixels)) << c.what;
        EXPECT_TRUE(testutil::ReadText(victim) == "private") << c.what << ": written through the link";
        EXPECT_EQ(cache.GetStats().writes, 1) << c.what;
        EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(file))) << c.what;
    }
}

TEST(RasterCache, TheRendererVersionIsKeptWithTheLibraryFileItWasReadFrom) {
    testutil::TempDir dir;
    const std::string stampPath = dir / "renderer-version";
    // A first launch reads the version from librsvg and keeps it with the file's identity.
    const RasterCache::Version real = RasterCache(dir.Path()).RendererVersion();
    EXPECT_GE(real[0], 2u);
    const std::string stamp = testutil::ReadText(stampPath);
    ASSERT_EQ(stamp.rfind(std::to_string(real[0]) + "." + std::to_string(real[1]) + ".", 0), 0u) << stamp;
    // Its identity: the library's path, "device inode size seconds nanoseconds", the search path.
    std::vector<std::string> lines;
    for (size_t at = stamp.find('\n') + 1; at < stamp.size();) {
        const size_t end = stamp.find('\n', at);
        lines.push_back(stamp.substr(at, end - at));
        at = end + 1;
    }
    ASSERT_EQ(lines.size(), 3u) << stamp;
    auto identity = [&lines](size_t replaced, const std::string& with) {
        std::string text;
        for (size_t i = 0; i < lines.size(); ++i) text += (i == replaced ? with : lines[i]) + "\n";
        return text;
    };
    struct Case {
        const char* what;
        std::string kept;
        bool trusted;  // the kept version is used, and the file left as it is
    };
    const Case cases[] = {
        {"the same library file", "9.8.7\n" + identity(9, ""), true},
        {"the library file replaced (an upgrade)", "9.8.7\n" + identity(1, "1 2 3 4 5"), false},
        {"another library search path", "9.8.7\n" + identity(2, "/opt/elsewhere"), false},
        {"a library that is gone", "9.8.7\n" + identity(0, "/nowhere/librsvg-2.so.2"), false},
        {"cut short", "9.8.7\n" + lines[0] + "\n", false},
        {"not a version", "nine\n" + identity(9, ""), false},
        {"empty", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testutil::WriteText(stampPath, c.kept);
        RasterCache cache(dir.Path());
        const RasterCache::Version kept{9, 8, 7};
        EXPECT_EQ(cache.RendererVersion(), c.trusted ? kept : real);
        EXPECT_EQ(testutil::ReadText(stampPath), c.trusted ? c.kept : stamp) << "kept again when not trusted";
    }
}

// Resizing a window for long enough asks for hundreds of sizes: the folder is
// kept under its budget by removing the pictures used longest ago, and never
// touches what is not one of its pictures.
TEST(RasterCache, TheFolderStaysWithinItsBudgetDroppingTheLeastRecentlyUsed) {
    testutil::TempDir dir;
    SpritePtr logo = LoadSprite("dev/logo.svg");
    ASSERT_TRUE(logo);
    const std::string folder = dir / "pictures";
    // Sizes of one pixel count: every file is 24 header bytes and 7,680 pixels.
    const int sizes[][2] = {{96, 80}, {80, 96}, {120, 64}, {64, 120}};
    const uint64_t fileBytes = 24 + 96 * 80 * 4;
    const uint64_t budget = fileBytes * 3 + fileBytes / 4;  // three fit, four do not

    RasterCache cache(folder, budget);
    std::vector<uint8_t> pixels;
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(cache.Rasterize(*logo, sizes[i][0], sizes[i][1], pixels));
    EXPECT_EQ(cache.GetStats().removed, 0);
    EXPECT_EQ(cache.DiskBytes(), fileBytes * 3);

    // What a user or another program left there, and a link to a file elsewhere.
    testutil::WriteText(dir / "pictures/notes.txt", "keep me");
    testutil::WriteText(dir / "outside.rgba", std::string(fileBytes * 2, 'x'));
    std::filesystem::create_symlink(dir / "outside.rgba", dir / "pictures/link.rgba");

    // Written in this order long ago; then the first one is looked at again.
    const auto now = std::filesystem::file_time_type::clock::now();
    for (int i = 0; i < 3; ++i)
        std::filesystem::last_write_time(cache.PathFor(*logo, sizes[i][0], sizes[i][1]),
                                         now - std::chrono::minutes(30 - 10 * i));
    ASSERT_TRUE(cache.Rasterize(*logo, sizes[0][0], sizes[0][1], pixels));
    EXPECT_EQ(cache.GetStats().hits, 1);

    ASSERT_TRUE(cache.Rasterize(*logo, sizes[3][0], sizes[3][1], pixels));  // over the budget
    auto kept = [&](int i) {
        return std::filesystem::exists(cache.PathFor(*logo, sizes[i][0], sizes[i][1]));
    };
    EXPECT_TRUE(kept(0)) << "used a moment ago";
    EXPECT_FALSE(kept(1)) << "the longest unused goes first";
    EXPECT_FALSE(kept(2)) << "down to three quarters of the budget";
    EXPECT_TRUE(kept(3)) << "the picture just written";
    EXPECT_EQ(cache.GetStats().removed, 2);
    EXPECT_EQ(cache.DiskBytes(), fileBytes * 2);
    EXPECT_EQ(testutil::ReadText(dir / "pictures/notes.txt"), "keep me");
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "pictures/link.rgba"));
    EXPECT_EQ(std::filesystem::file_size(dir / "outside.rgba"), fileBytes * 2);

    // A later launch counts what it finds before it adds to it.
    std::filesystem::last_write_time(cache.PathFor(*logo, sizes[0][0], sizes[0][1]),
                                     now - std::chrono::minutes(5));
    std::filesystem::last_write_time(cache.PathFor(*logo, sizes[3][0], sizes[3][1]),
                                     now - std::chrono::minutes(1));
    RasterCache later(folder, fileBytes * 2 + fileBytes * 4 / 5);
    ASSERT_TRUE(later.Rasterize(*logo, sizes[1][0], sizes[1][1], pixels));
    EXPECT_EQ(later.GetStats().removed, 1);
    EXPECT_FALSE(kept(0)) << "now the longest unused";
    EXPECT_TRUE(kept(3));
}
