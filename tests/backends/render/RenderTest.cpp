// Drawing through the off-screen software renderer: the Sandbox picture,
// draw order, fills, tint and text, and sprites written to PNG files.
#include <cairo.h>
#include <gtest/gtest.h>
#include <malloc.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include "backends/physics/Physics2D.h"
#include "backends/render/RenderDevice.h"
#include "backends/render/SdlRenderer.h"
#include "backends/render/SpriteRaster.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiTestUtil.h"
#include "scenes/Scenes.h"
#include "sdk/ads/HouseAdNetwork.h"

using namespace engine;

namespace {

// A file name of this test's own, so parallel test processes never share one.
std::string TempPng(const char* tag) {
    const auto* info = testing::UnitTest::GetInstance()->current_test_info();
    return (std::filesystem::path(testing::TempDir()) /
            (std::string(info->name()) + "_" + tag + "_" + std::to_string(::getpid()) + ".png"))
        .string();
}

struct Pixel {
    int r, g, b;
    bool operator<(const Pixel& o) const { return std::tie(r, g, b) < std::tie(o.r, o.g, o.b); }
};

// Reads a PNG back with cairo; RGB per pixel.
std::vector<Pixel> ReadPng(const std::string& path, int& w, int& h) {
    cairo_surface_t* s = cairo_image_surface_create_from_png(path.c_str());
    std::vector<Pixel> out;
    w = h = 0;
    if (cairo_surface_status(s) == CAIRO_STATUS_SUCCESS) {
        w = cairo_image_surface_get_width(s);
        h = cairo_image_surface_get_height(s);
        const unsigned char* d = cairo_image_surface_get_data(s);
        int stride = cairo_image_surface_get_stride(s);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                uint32_t v = reinterpret_cast<const uint32_t*>(d + y * stride)[x];
                out.push_back({int((v >> 16) & 255), int((v >> 8) & 255), int(v & 255)});
            }
    }
    cairo_surface_destroy(s);
    return out;
}

#if defined(__SANITIZE_ADDRESS__)
#define CARROM_ASAN_HEAP 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define CARROM_ASAN_HEAP 1
#endif
#endif
#if defined(CARROM_ASAN_HEAP)
// The sanitizer's own count (GCC ships no header for it).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

// Bytes the program's heap holds in use now (the sanitizer's allocator when
// it stands in for malloc).
size_t HeapInUse() {
#if defined(CARROM_ASAN_HEAP)
    return __sanitizer_get_current_allocated_bytes();
#else
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
#endif
}

// A surface of ramps in every channel: it shows how a picture was blended over it.
SDL_Surface* Backdrop(int width, int height, uint32_t format) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, format);
    for (int y = 0; y < s->h; ++y)
        for (int x = 0; x < s->w; ++x)
            reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(s->pixels) + y * s->pitch)[x] =
                0xff000000u | uint32_t(x) << 16 | uint32_t(y) << 8 | uint32_t((x + y) & 255);
    return s;
}

class RenderTest : public UiTest {
protected:
    SdlRenderer* renderer = nullptr;
    std::vector<uint8_t> frame;
    int fw = 0, fh = 0;

    void SetUp() override {
        UiTest::SetUp();
        renderer = InstallOffscreenRenderer(eng, 540, 960);
        ASSERT_NE(renderer, nullptr);
        camera->background = Color::Black();
    }
    // The pixel at a canvas point (y up), read from a fresh frame.
    Pixel At(float cx, float cy) {
        if (frame.empty()) {
            EXPECT_TRUE(renderer->ReadFrame(frame, fw, fh));
        }
        Vector2 s = Screen(cx, cy);
        int x = static_cast<int>(s.x), y = fh - 1 - static_cast<int>(s.y);
        const uint8_t* p = &frame[(static_cast<size_t>(y) * fw + x) * 4];
        return {p[0], p[1], p[2]};
    }
    void Redraw() { frame.clear(); }
};

}  // namespace

TEST_F(RenderTest, SandboxScreenshotHasVisibleContent) {
    scenes::RegisterAll();
    eng.LoadSceneNow("Sandbox");
    eng.RunSeconds(0.5);
    std::string path = TempPng("sandbox");
    ASSERT_TRUE(renderer->SaveScreenshot(path));
    int w, h;
    auto pixels = ReadPng(path, w, h);
    std::remove(path.c_str());
    ASSERT_EQ(w, 540);
    ASSERT_EQ(h, 960);
    // A blank or single-colour frame has a handful of colours; the Sandbox's
    // gradients, pictures and text have thousands.
    std::set<Pixel> distinct(pixels.begin(), pixels.end());
    EXPECT_GT(distinct.size(), 500u);
    EXPECT_GT(renderer->LastStats().quads, 10);
    // Text was drawn: the title's white letters are present near the top.
    bool white = false;
    for (int y = 60; y < 180 && !white; ++y)
        for (int x = 100; x < 440 && !white; ++x) {
            const Pixel& p = pixels[static_cast<size_t>(y) * w + x];
            white = p.r > 240 && p.g > 240 && p.b > 240;
        }
    EXPECT_TRUE(white);
}

TEST_F(RenderTest, LaterSiblingsDrawOnTopAndTintBlends) {
    auto* red = Rect(canvas, "Red", {0, 0}, {400, 400});
    red->color = Color::Hex(0xff0000);
    auto* blue = Rect(canvas, "Blue", {100, 0}, {200, 200});
    blue->color = Color::Hex(0x0000ff, 0.5f);  // half over red
    EXPECT_EQ(At(-100, 0).r, 255);
    Pixel mix = At(100, 0);
    EXPECT_NEAR(mix.r, 128, 3);
    EXPECT_NEAR(mix.b, 128, 3);
    EXPECT_EQ(At(0, 300).r, 0);  // outside both: the background

    red->GetObject().SetAsLastSibling();
    Redraw();
    EXPECT_EQ(At(100, 0).r, 255);
    EXPECT_EQ(At(100, 0).b, 0);

    red->GetObject().SetActive(false);
    Redraw();
    EXPECT_EQ(At(-100, 0).r, 0);
}

TEST_F(RenderTest, FillAmountCutsHorizontallyAndClockwiseFromTheTop) {
    auto* bar = Rect(canvas, "Bar", {0, 400}, {400, 100});
    bar->color = Color::White();
    bar->fillMethod = FillMethod::Horizontal;
    bar->fillAmount = 0.25f;  // the left quarter: x -200..-100
    auto* pie = Rect(canvas, "Pie", {0, -300}, {400, 400});
    pie->color = Color::White();
    pie->fillMethod = FillMethod::Radial360;
    pie->fillAmount = 0.25f;  // clockwise from 12 o'clock to 3 o'clock: the top-right quarter
    EXPECT_EQ(At(-150, 400).g, 255);
    EXPECT_EQ(At(-50, 400).g, 0);
    EXPECT_EQ(At(100, -200).g, 255);  // top right
    EXPECT_EQ(At(-100, -200).g, 0);   // top left
    EXPECT_EQ(At(100, -400).g, 0);    // bottom right

    pie->fillClockwise = false;  // the top-left quarter instead
    Redraw();
    EXPECT_EQ(At(-100, -200).g, 255);
    EXPECT_EQ(At(100, -200).g, 0);

    pie->fillAmount = 0.75f;
    pie->fillClockwise = true;  // all but the top-left quarter
    Redraw();
    EXPECT_EQ(At(-100, -400).g, 255);
    EXPECT_EQ(At(-100, -200).g, 0);
}

TEST_F(RenderTest, RotatedStretchedSpriteCoversItsWorldCorners) {
    auto* img = Rect(canvas, "Logo", {0, 0}, {200, 200});
    img->sprite = LoadSprite("dev/panel.svg");  // opaque across its middle
    img->GetObject().SetLocalAngle(90);
    img->GetObject().SetLocalScale({3, 1, 1});  // 600 along its x, which now points up
    EXPECT_GT(At(0, 250).r, 100);               // inside along the turned long side
    EXPECT_EQ(At(250, 0).r, 0);                 // the short side leaves this empty
}

TEST_F(RenderTest, TextDrawsMarkupColoursAndFadesWithAlpha) {
    auto* t = eng.CreateObject("T", canvas)->AddComponent<Text>();
    t->size = {1000, 300};
    t->fontSize = 160;
    t->bold = true;
    t->text = "<color=#00ff00>III</color>";
    auto countGreen = [&] {
        std::vector<uint8_t> f;
        int w, h;
        EXPECT_TRUE(renderer->ReadFrame(f, w, h));
        int n = 0;
        for (size_t i = 0; i < f.size(); i += 4) n += f[i + 1] > 200 && f[i] < 60;
        return n;
    };
    int full = countGreen();
    EXPECT_GT(full, 500);
    t->color.a = 0;
    EXPECT_EQ(countGreen(), 0);
}

TEST_F(RenderTest, PicturesAndTextsKeepTheirColoursWhenUploaded) {
    // Pictures come as RGBA rows and are reordered for the renderer where they
    // lie: a swapped channel would turn red into blue.
    auto quads = std::make_shared<Sprite>();
    quads->pixelWidth = quads->pixelHeight = 2;  // rows top-down: red, green / blue, white
    quads->pixels = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    auto* img = Rect(canvas, "Quads", {0, 300}, {400, 400});
    img->sprite = quads;
    struct Case {
        float x, y;
        Pixel want;
    };
    for (const Case c : {Case{-100, 400, {255, 0, 0}}, Case{100, 400, {0, 255, 0}},
                         Case{-100, 200, {0, 0, 255}}, Case{100, 200, {255, 255, 255}}}) {
        Pixel p = At(c.x, c.y);
        EXPECT_NEAR(p.r, c.want.r, 8) << c.x << "," << c.y;
        EXPECT_NEAR(p.g, c.want.g, 8) << c.x << "," << c.y;
        EXPECT_NEAR(p.b, c.want.b, 8) << c.x << "," << c.y;
    }

    // Texts are uploaded from their own surfaces (rows padded to their pitch).
    img->GetObject().SetActive(false);
    for (const char* markup : {"<color=#ff0000>III</color>", "<color=#0000ff>III</color>"}) {
        auto* t = eng.CreateObject("T", canvas)->AddComponent<Text>();
        t->size = {1000, 300};
        t->fontSize = 160;
        t->bold = true;
        t->text = markup;
        std::vector<uint8_t> f;
        int w, h;
        ASSERT_TRUE(renderer->ReadFrame(f, w, h));
        int red = 0, blue = 0;
        for (size_t i = 0; i < f.size(); i += 4) {
            red += f[i] > 200 && f[i + 1] < 60 && f[i + 2] < 60;
            blue += f[i + 2] > 200 && f[i] < 60 && f[i + 1] < 60;
        }
        const bool wantRed = std::string(markup).find("ff0000") != std::string::npos;
        EXPECT_GT(wantRed ? red : blue, 500) << markup;
        EXPECT_EQ(wantRed ? blue : red, 0) << markup;
        t->GetObject().SetActive(false);
    }
}

TEST_F(RenderTest, PhysicsOverlayOutlinesCollidersOnlyWhileSwitchedOn) {
    Object* piece = eng.CreateObject("Piece");
    piece->AddComponent<Rigidbody2D>()->SetGravityScale(0);
    piece->AddComponent<CircleCollider2D>()->SetRadius(1.0f);  // world units: 192 canvas units
    Frames(1);
    // The rim is a thin line: look a few pixels either side of where it runs.
    auto outlined = [&] {
        Redraw();
        bool rim = false;
        for (float dx = -6; dx <= 6; dx += 2) rim |= At(192 + dx, 0).g > 150;
        return rim && At(96, 0).g == 0;
    };
    Physics2D::SetDebugDraw(false);
    EXPECT_FALSE(outlined());
    Physics2D::SetDebugDraw(true);
    EXPECT_TRUE(outlined());
    Physics2D::SetDebugDraw(false);
}

TEST(SpritePng, SavePngWritesTheSpriteAtTheAskedSize) {
    std::string path = TempPng("icon");
    ASSERT_TRUE(SavePng(*LoadSprite("dev/logo.svg"), 128, 96, path));
    int w, h;
    auto pixels = ReadPng(path, w, h);
    EXPECT_EQ(w, 128);
    EXPECT_EQ(h, 96);
    std::set<Pixel> distinct(pixels.begin(), pixels.end());
    EXPECT_GT(distinct.size(), 50u);

    // A run-time pixel sprite scales too; a missing asset fails and keeps the old file.
    auto dot = std::make_shared<Sprite>();
    dot->pixelWidth = dot->pixelHeight = 2;
    dot->pixels = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    EXPECT_TRUE(SavePng(*dot, 16, 16, path));
    ReadPng(path, w, h);
    EXPECT_EQ(w, 16);
    EXPECT_FALSE(SavePng(*LoadSprite("dev/no_such_picture.svg"), 16, 16, path));
    EXPECT_TRUE(std::filesystem::exists(path));
    EXPECT_FALSE(SavePng(*dot, 0, 16, path));
    std::remove(path.c_str());
}

TEST(SpritePng, ALinkPlantedWhereThePictureIsWrittenIsNotFollowed) {
    // The old writer used "<name>.<pid>.part": planted as a link, it was
    // written through. Every such name, and the target itself, is tried here.
    std::filesystem::path dir =
        std::filesystem::path(testing::TempDir()) / ("planted_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "icon.png").string(), victim = (dir / "victim.txt").string();
    { std::ofstream(victim) << "private"; }
    std::filesystem::create_symlink(victim, path + "." + std::to_string(::getpid()) + ".part");
    for (int n = 0; n < 4; ++n)
        std::filesystem::create_symlink(
            victim, path + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(n));
    EXPECT_TRUE(SavePng(*LoadSprite("dev/logo.svg"), 32, 32, path));
    std::ifstream in(victim);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "private");
    int w, h;
    ReadPng(path, w, h);
    EXPECT_EQ(w, 32);
    EXPECT_FALSE(std::filesystem::is_symlink(path));
    std::filesystem::remove_all(dir);
}

TEST(SpritePng, SavePngIfChangedWritesOnlyWhenTheFileIsMissingOrOutOfDate) {
    const std::string path = TempPng("cached");
    auto contents = [&] {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    // A stand-in of the same length as the real picture: kept only while nothing changed.
    auto replaceWithMarker = [&] {
        std::string marker(contents().size(), 'm');
        std::ofstream(path, std::ios::binary | std::ios::trunc) << marker;
        return marker;
    };
    SpritePtr logo = LoadSprite("dev/logo.svg");
    int w = 0, h = 0;
    ASSERT_TRUE(SavePngIfChanged(*logo, 64, 64, path));
    ReadPng(path, w, h);
    EXPECT_EQ(w, 64);

    std::string marker = replaceWithMarker();
    ASSERT_TRUE(SavePngIfChanged(*logo, 64, 64, path));
    EXPECT_EQ(contents(), marker) << "same picture and size: not drawn again";

    ASSERT_TRUE(SavePngIfChanged(*logo, 32, 48, path));
    ReadPng(path, w, h);
    EXPECT_EQ(w, 32) << "another size is written";
    EXPECT_EQ(h, 48);

    auto dot = std::make_shared<Sprite>();
    dot->pixelWidth = dot->pixelHeight = 1;
    dot->pixels = {255, 0, 0, 255};
    marker = replaceWithMarker();
    ASSERT_TRUE(SavePngIfChanged(*dot, 32, 48, path));
    EXPECT_NE(contents(), marker) << "another picture is written";

    marker = replaceWithMarker();
    std::ofstream(path, std::ios::binary | std::ios::trunc) << marker.substr(0, 10);
    ASSERT_TRUE(SavePngIfChanged(*dot, 32, 48, path));
    ReadPng(path, w, h);
    EXPECT_EQ(w, 32) << "a cut-short file is written again";

    marker = replaceWithMarker();
    std::remove((path + ".source").c_str());
    ASSERT_TRUE(SavePngIfChanged(*dot, 32, 48, path));
    EXPECT_NE(contents(), marker) << "a file with no record of its source is written again";

    EXPECT_FALSE(SavePngIfChanged(*LoadSprite("dev/no_such_picture.svg"), 16, 16, path + ".other"));
    std::remove(path.c_str());
    std::remove((path + ".source").c_str());
}

TEST_F(RenderTest, ThePictureCacheKeepsToItsBudgetHoweverManySizesPass) {
    // A window resized again and again: every size makes a new picture, and
    // without a bound each one was kept for seconds.
    constexpr size_t kBudget = size_t{2} << 20;
    renderer->SetPictureCacheBudget(kBudget);
    auto* img = Rect(canvas, "Panel", {0, 0}, {200, 200});
    img->sprite = LoadSprite("dev/panel.svg");
    Object* labelObject = eng.CreateObject("Label", canvas);
    labelObject->SetLocalPosition({0, 700});
    auto* label = labelObject->AddComponent<Text>();
    label->size = {1000, 200};
    label->text = "<color=#00ff00>III</color>";
    size_t fonts = 0;
    for (int i = 0; i < 40; ++i) {
        img->size = {200.0f + 20 * i, 200.0f + 20 * i};
        label->fontSize = 40.0f + 4 * i;
        renderer->Draw();
        EXPECT_LE(renderer->PictureCacheBytes(), kBudget) << "size " << i;
        EXPECT_EQ(renderer->LastStats().cachedBytes, renderer->PictureCacheBytes());
        fonts = std::max(fonts, renderer->LastStats().openFonts);
    }
    EXPECT_LE(fonts, kKeptFontSizes);
    // What the frame draws is never taken from it, even over the budget.
    renderer->SetPictureCacheBudget(1);
    Redraw();
    EXPECT_GT(At(0, 0).r, 100) << "the panel still shows";
    EXPECT_GE(renderer->LastStats().cachedTextures, 2u);
    renderer->SetPictureCacheBudget(kDefaultPictureCacheBytes);
}

TEST_F(RenderTest, AFrameOverTheBudgetKeepsItsPicturesAndAnEvictedSizeComesBackAsItWas) {
    // Four pictures that together are over the budget, as a match's are at a
    // large high-density window, and a text drawn before them that appears later.
    constexpr size_t kBudget = size_t{64} << 10;
    renderer->SetPictureCacheBudget(kBudget);
    auto* label = eng.CreateObject("Label", canvas)->AddComponent<Text>();
    label->size = {1000, 200};
    label->text = "<color=#00ff00>III</color>";
    label->GetObject().SetActive(false);
    std::vector<Image*> logos;
    for (int i = 0; i < 4; ++i) {
        logos.push_back(Rect(canvas, "Logo", {-390.0f + 260 * i, -300}, {240, 240}));
        logos.back()->sprite = LoadSprite("dev/logo.svg");
    }
    auto sizeAll = [&](float first) {
        for (int i = 0; i < 4; ++i) logos[i]->size = {first + 40 * i, first + 40 * i};
    };
    // Whatever else happens, the cache holds no more than the budget, or than
    // a quarter over what the frame before drew, or than this frame draws.
    size_t drewBefore = 0;
    auto draw = [&](std::vector<uint8_t>* pixels = nullptr) {
        if (pixels) {
            int w, h;
            EXPECT_TRUE(renderer->ReadFrame(*pixels, w, h));
        } else {
            renderer->Draw();
        }
        const RenderStats& s = renderer->LastStats();
        EXPECT_LE(s.cachedBytes, std::max({kBudget, drewBefore + drewBefore / 4, s.drawnBytes}));
        drewBefore = s.drawnBytes;
        return s.texturesMade;
    };

    sizeAll(240);
    std::vector<uint8_t> first, again;
    EXPECT_EQ(draw(&first), 4);
    ASSERT_GT(renderer->LastStats().drawnBytes, 4 * kBudget);
    EXPECT_EQ(draw(), 0) << "a steady window makes nothing again";
    label->GetObject().SetActive(true);
    EXPECT_EQ(draw(), 1) << "only the new text is made; the pictures after it in the frame stay";
    label->GetObject().SetActive(false);

    // Other sizes, as a window resized a few times: the first ones are evicted,
    // and drawn again exactly as they were when the window comes back to them.
    for (float side : {440.0f, 600.0f, 760.0f}) {  // no bucket shared with another round
        sizeAll(side);
        EXPECT_EQ(draw(), 4) << side;
        EXPECT_EQ(draw(), 0) << side;
    }
    sizeAll(240);
    EXPECT_EQ(draw(&again), 4) << "evicted, so made again";
    EXPECT_TRUE(again == first) << "the same pixels as the first time";
    renderer->SetPictureCacheBudget(kDefaultPictureCacheBytes);
}

TEST_F(RenderTest, AfterAResizeThePictureCacheHoldsOnlyWhatTheNewSizeDraws) {
    // A resized window made its pictures again at the new size while the old
    // sizes stayed, up to the budget, and went only one by one as room was
    // needed: the memory peaked with both. The first frame at a new size
    // keeps what it still draws and nothing else; a picture hidden a moment
    // ago goes too (it is made again when shown).
    SDL_Window* window = renderer->Device().Window();
    if (!window) GTEST_SKIP() << "the off-screen renderer has no window to resize here";
    auto* panel = Rect(canvas, "Panel", {0, 0}, {600, 600});
    panel->sprite = LoadSprite("dev/panel.svg");
    auto* popup = Rect(canvas, "Popup", {0, 500}, {400, 200});
    popup->sprite = LoadSprite("dev/logo.svg");
    auto* label = eng.CreateObject("Label", canvas)->AddComponent<Text>();
    label->size = {1000, 200};
    label->text = "<color=#00ff00>III</color>";

    struct Case {
        int width, height;
        bool sameScale;  // the canvas keeps its pixels per unit (only the margins change)
    } cases[] = {{540, 1200, true}, {700, 1300, false}, {400, 700, false}, {540, 960, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        popup->GetObject().SetActive(true);
        renderer->Draw();
        popup->GetObject().SetActive(false);
        renderer->Draw();
        const size_t before = renderer->LastStats().drawnBytes;
        ASSERT_GT(renderer->PictureCacheBytes(), before) << "the hidden picture is still cached";

        SDL_SetWindowSize(window, c.width, c.height);
        events->SetScreenSize(c.width, c.height);
        int w = 0, h = 0;
        renderer->Device().OutputSize(w, h);
        ASSERT_EQ(w, c.width);
        renderer->Draw();
        const RenderStats& s = renderer->LastStats();
        EXPECT_EQ(s.cachedBytes, s.drawnBytes) << "nothing but this frame's pictures";
        if (c.sameScale) {
            EXPECT_EQ(s.texturesMade, 0) << "the pictures still shown are kept";
            EXPECT_EQ(s.drawnBytes, before);
        } else {
            EXPECT_EQ(s.texturesMade, 2) << "the panel and the text at their new sizes";
        }
        renderer->Draw();
        EXPECT_EQ(renderer->LastStats().texturesMade, 0) << "a steady window makes nothing again";
    }
}

TEST_F(RenderTest, AFrameDrawnBeforeTheResizeEventReachesTheCameraIsDrawnForTheOutput) {
    // The output can take a window's new size a moment before the camera
    // hears of it. Drawn for the old size, the frame stretched every picture
    // by the ratio of the two: a full-screen background three times the
    // window's width, tens of megabytes in one frame. The frame is drawn with
    // the output's size in points (at the density of the last frame that
    // agreed), so it is the one the new size draws, picture for picture; the
    // camera keeps what it heard until its own event comes.
    auto* back = Rect(canvas, "Background", {0, 0}, {Camera::kCanvasWidth, Camera::kCanvasHeight});
    back->sprite = LoadSprite("dev/logo.svg");
    struct Case {
        int scale;           // output pixels per point
        int staleW, staleH;  // what the camera still holds
    } cases[] = {{1, 162, 960}, {1, 540, 400}, {2, 1080, 960}, {2, 300, 1800}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "density " << c.scale << ", stale " << c.staleW << "x" << c.staleH);
        renderer = InstallOffscreenRenderer(eng, 540, 960, c.scale);
        ASSERT_NE(renderer, nullptr);
        std::vector<uint8_t> agreed, late;
        int w = 0, h = 0;
        ASSERT_TRUE(renderer->ReadFrame(agreed, w, h));
        const size_t drawn = renderer->LastStats().drawnBytes;
        ASSERT_GT(drawn, 0u);
        events->SetScreenSize(c.staleW, c.staleH);
        ASSERT_TRUE(renderer->ReadFrame(late, w, h));
        EXPECT_EQ(events->ScreenSize(), (Vector2{float(c.staleW), float(c.staleH)}));
        EXPECT_EQ(renderer->LastStats().texturesMade, 0) << "no picture at a stretched size";
        EXPECT_EQ(renderer->LastStats().drawnBytes, drawn);
        EXPECT_TRUE(late == agreed);
    }
}

TEST_F(RenderTest, ALargeDimOverThePictureBlendsAsItsTrianglesDid) {
    // A pop-up's dim over the whole window went through SDL's triangle filler,
    // which blends each triangle from a temporary surface the size of its
    // bounds (10 MB at 1400x1900, every frame); an upright one is filled in
    // place now. Turned a hair, the same rectangle still takes the triangles:
    // inside its edges the two must agree, whatever the picture beneath.
    auto* back = Rect(canvas, "Picture", {0, 0}, {900, 1500});
    back->sprite = LoadSprite("dev/logo.svg");
    auto* dim = Rect(canvas, "Dim", {0, 0}, {1000, 1800});
    for (float alpha : {0.6f, 0.94f}) {
        SCOPED_TRACE(testing::Message() << "alpha " << alpha);
        dim->color = Color{0.1f, 0.05f, 0.2f, alpha};
        dim->GetObject().SetLocalEulerAngles({0, 0, 0});
        std::vector<uint8_t> filled, triangles;
        int w = 0, h = 0;
        ASSERT_TRUE(renderer->ReadFrame(filled, w, h));
        dim->GetObject().SetLocalEulerAngles({0, 0, 0.05f});  // degrees: under a pixel at its corners
        ASSERT_TRUE(renderer->ReadFrame(triangles, w, h));
        int worst = 0;
        for (int y = 40; y < h - 40; ++y)
            for (int x = 40; x < w - 40; ++x)
                for (int k = 0; k < 3; ++k) {
                    const size_t i = (static_cast<size_t>(y) * w + x) * 4 + k;
                    worst = std::max(worst, std::abs(int(filled[i]) - int(triangles[i])));
                }
        EXPECT_LE(worst, 2);
    }
}

TEST_F(RenderTest, ALargeDimWhoseEdgesCutPixelsTakesTheSamePixelsAsItsTriangles) {
    // Filled in place, a dim whose edge lies inside a pixel (a letterboxed
    // window's side) must dim that pixel exactly when the triangles did: a
    // column too few showed as a bright line down the board's frame. On white
    // a pixel taken differently is 150 steps off.
    camera->background = Color::White();
    auto* dim = Rect(canvas, "Dim", {0, 0}, {0, 0});
    dim->color = Color{0.1f, 0.05f, 0.2f, 0.6f};
    struct Edges {
        float left, right, bottom, top;  // output pixels, y down from the top
    };
    const Edges cases[] = {
        {30.2f, 510.2f, 920.2f, 40.2f}, {29.5f, 510.5f, 919.5f, 40.5f}, {30.8f, 509.8f, 920.8f, 40.8f},
        {30.2f, 510.8f, 920.5f, 40.0f}, {31.5f, 508.0f, 921.0f, 39.8f},
    };
    for (const Edges& e : cases) {
        SCOPED_TRACE(testing::Message()
                     << "x " << e.left << ".." << e.right << " y " << e.top << ".." << e.bottom);
        // Screen(): a canvas unit is half a pixel, the canvas's centre the window's.
        dim->GetObject().SetLocalPosition({e.left + e.right - 540, 960 - (e.top + e.bottom)});
        dim->size = {2 * (e.right - e.left), 2 * (e.bottom - e.top)};
        std::vector<uint8_t> filled, triangles;
        int w = 0, h = 0;
        renderer->SetOwnFills(true);
        ASSERT_TRUE(renderer->ReadFrame(filled, w, h));
        renderer->SetOwnFills(false);
        ASSERT_TRUE(renderer->ReadFrame(triangles, w, h));
        ASSERT_EQ(filled.size(), triangles.size());
        int worst = 0, dimmed = 0;
        for (size_t i = 0; i < filled.size(); i += 4) {
            dimmed += filled[i] < 200;
            for (size_t k = 0; k < 3; ++k)
                worst = std::max(worst, std::abs(int(filled[i + k]) - int(triangles[i + k])));
        }
        EXPECT_LE(worst, 2);
        EXPECT_NEAR(dimmed, (e.right - e.left) * (e.bottom - e.top), e.right - e.left + e.bottom - e.top + 2);
    }
    renderer->SetOwnFills(true);
}

TEST_F(RenderTest, AnOpaqueRectangleOverAllTheFrameHidesWhatIsBeneathWithoutMakingItsPicture) {
    // A full-screen advert's backdrop covers the app: what lies beneath is
    // neither drawn nor made (at a large window the pictures beneath an
    // advert were 17 MB). Anything short of covering all of it hides nothing.
    auto* beneath = Rect(canvas, "Beneath", {0, 0}, {900, 1500});
    beneath->sprite = LoadSprite("dev/logo.svg");
    auto* cover = Rect(canvas, "Cover", {0, 0}, {0, 0});
    auto* above = Rect(canvas, "Above", {300, 600}, {200, 200});
    above->color = Color{0, 1, 0, 1};
    struct Case {
        const char* name;
        float alpha;
        Vector2 size;
        float degrees;
        bool hides;
    } cases[] = {
        {"opaque over all of it", 1, {1080, 1920}, 0, true},
        {"past its edges", 1, {3000, 4000}, 0, true},
        {"a little see-through", 0.98f, {1080, 1920}, 0, false},
        {"a pixel short of each side", 1, {1076, 1920}, 0, false},
        {"turned", 1, {1080, 1920}, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cover->color = Color{0.2f, 0.1f, 0.4f, c.alpha};
        cover->size = c.size;
        cover->GetObject().SetLocalEulerAngles({0, 0, c.degrees});
        Redraw();
        const Pixel middle = At(0, 0), corner = At(-500, -900), top = At(300, 600);
        EXPECT_EQ(top.g, 255) << "what comes after the cover is drawn";
        const size_t drawn = renderer->LastStats().drawnBytes;
        if (c.hides) {
            EXPECT_EQ(drawn, 0u) << "the picture beneath is not drawn";
            EXPECT_EQ(renderer->PictureCacheBytes(), 0u) << "nor made";
            EXPECT_EQ(middle.r, corner.r);
            EXPECT_EQ(middle.b, corner.b);
            EXPECT_NEAR(middle.b, 102, 1);
        } else {
            EXPECT_GT(drawn, 0u) << "the picture beneath shows";
        }
    }
}

TEST_F(RenderTest, AFullScreenAdvertHidesTheScreenBeneathAtEveryWindowSize) {
    // The letterboxed view's edges fall inside pixels at most window sizes,
    // and the frame's clip takes every pixel they touch: a backdrop exactly
    // the canvas's size left a column or a row of the screen beneath showing,
    // so the whole screen was drawn under the advert and its pictures made
    // again at each size a resized window went through (14 MB in one frame).
    SDL_Window* window = renderer->Device().Window();
    if (!window) GTEST_SKIP() << "the off-screen renderer has no window to resize here";
    // Green past every edge of the view, and a picture over it.
    auto* edge = Rect(canvas, "Edge", {0, 0}, {Camera::kCanvasWidth + 200, Camera::kCanvasHeight + 200});
    edge->color = Color{0, 1, 0, 1};
    auto* beneath = Rect(canvas, "Beneath", {0, 0}, {Camera::kCanvasWidth, Camera::kCanvasHeight});
    beneath->sprite = LoadSprite("dev/logo.svg");
    ads::HouseAdSettings quick;
    quick.loadLatency = 0.01;
    auto& net = ads::HouseAdNetwork::Install(eng, quick);
    net.SetReachability([] { return true; });
    const auto slot = net.Create(ads::AdFormat::Interstitial, "unit", {});
    net.Load(slot, {});
    for (int i = 0; i < 10 && !net.IsReady(slot); ++i) {
        eng.RunFrames(1, 1.0 / 60);
        net.WaitIdle();
    }
    ASSERT_TRUE(net.Show(slot));
    eng.RunFrames(2, 1.0 / 60);
    ASSERT_TRUE(net.Shown().showing);
    // The creative is not what covers; without it each size draws in a moment.
    Object* creative = eng.Find("Creative");
    ASSERT_NE(creative, nullptr);
    creative->SetActive(false);

    const std::pair<int, int> sizes[] = {{540, 960},   {1087, 1509}, {1040, 1613}, {1307, 1841},
                                         {541, 959},   {1235, 1883}, {700, 1300},  {1000, 1000},
                                         {1400, 1900}, {1920, 1080}};
    for (const auto& [width, height] : sizes) {
        SCOPED_TRACE(testing::Message() << width << "x" << height);
        SDL_SetWindowSize(window, width, height);
        events->SetScreenSize(width, height);
        std::vector<uint8_t> rgba;
        int w = 0, h = 0;
        ASSERT_TRUE(renderer->ReadFrame(rgba, w, h));
        ASSERT_EQ(w, width);
        const size_t drawn = renderer->LastStats().drawnBytes;
        int green = 0;
        for (size_t i = 0; i < rgba.size(); i += 4) green += rgba[i] < 40 && rgba[i + 1] > 200;
        EXPECT_EQ(green, 0) << "pixels of the screen beneath show";
        beneath->GetObject().SetActive(false);
        renderer->Draw();
        EXPECT_EQ(renderer->LastStats().drawnBytes, drawn) << "the picture beneath was drawn";
        beneath->GetObject().SetActive(true);
    }
}

TEST_F(RenderTest, ASmoothPictureMadeAtHalfDensityTakesAQuarterAndLooksTheSame) {
    // The screens' backdrop is gradients under a faint lattice: made at half
    // the size it is shown and stretched, it takes a quarter of the memory
    // and differs by a few steps of 255 at most.
    auto* back = Rect(canvas, "Background", {0, 0}, {1080, 1920});
    back->sprite = LoadSprite("ui/background.svg");
    std::vector<uint8_t> full, half;
    int w = 0, h = 0;
    ASSERT_TRUE(renderer->ReadFrame(full, w, h));
    const size_t fullBytes = renderer->LastStats().drawnBytes;
    back->pictureDensity = 0.5f;
    ASSERT_TRUE(renderer->ReadFrame(half, w, h));
    const size_t halfBytes = renderer->LastStats().drawnBytes;
    EXPECT_GT(fullBytes, size_t{540} * 960 * 4 - 1);
    EXPECT_LT(double(halfBytes), 0.3 * double(fullBytes));
    ASSERT_EQ(full.size(), half.size());
    int worst = 0;
    double total = 0;
    for (size_t i = 0; i < full.size(); ++i) {
        if (i % 4 == 3) continue;
        const int d = std::abs(int(full[i]) - int(half[i]));
        worst = std::max(worst, d);
        total += d;
    }
    EXPECT_LE(worst, 8);
    EXPECT_LT(total / (0.75 * double(full.size())), 1.0);
}

TEST_F(RenderTest, AnOpaquePictureCopiedWithoutBlendingLooksAsItDidBlended) {
    // Once an SVG's picture has come out opaque, the software renderer makes
    // its next ones in the output's format and copies them without blending
    // (SDL then stretches them with no surface of its own in between). The
    // frame must be the one the blended copy gave, faded by a tint as before,
    // and a picture that has an edge after all is blended again.
    auto* back = Rect(canvas, "Backdrop", {0, 0}, {1000, 1700});  // stretched: 500x850 px of 512x896
    back->sprite = LoadSprite("dev/background.svg");
    auto* logo = Rect(canvas, "Logo", {0, 0}, {700, 700});
    logo->sprite = LoadSprite("dev/logo.svg");
    auto frame = [&](std::vector<uint8_t>& pixels) {
        int w = 0, h = 0;
        EXPECT_TRUE(renderer->ReadFrame(pixels, w, h));
        return renderer->LastStats().texturesMade;
    };
    auto evictAll = [&] {
        back->GetObject().SetActive(false);
        logo->GetObject().SetActive(false);
        renderer->Draw();                    // nothing drawn: every picture may go
        renderer->SetPictureCacheBudget(0);  // and goes
        back->GetObject().SetActive(true);
        logo->GetObject().SetActive(true);
        renderer->SetPictureCacheBudget(kDefaultPictureCacheBytes);
    };
    for (float alpha : {1.0f, 0.5f}) {
        SCOPED_TRACE(testing::Message() << "tint alpha " << alpha);
        back->color = Color{1, 1, 1, alpha};
        evictAll();
        std::vector<uint8_t> first, again;
        EXPECT_EQ(frame(first), 2);  // the background's first picture: blended, found opaque
        evictAll();
        EXPECT_EQ(frame(again), 2);  // made again, now unblended
        EXPECT_TRUE(again == first);
    }
}

TEST(BlendStretched, DrawsWhatSdlsStretchAndBlendDrawWithoutTheirTemporary) {
    // The software renderer stretches and blends large pictures itself,
    // straight into the output, where SDL stretched them into a surface the
    // size of where they land first. The pixels must be SDL's: the same
    // placement to the pixel (a half-pixel slip shows as a wide seam at
    // every edge), the same blend, and nothing outside the clip touched.
    std::vector<uint8_t> rgba;
    ASSERT_TRUE(RasterizeSprite(*LoadSprite("dev/logo.svg"), 96, 80, rgba));
    std::vector<uint32_t> src(96 * 80);
    for (size_t i = 0; i < src.size(); ++i)
        src[i] = uint32_t(rgba[i * 4 + 3]) << 24 | uint32_t(rgba[i * 4]) << 16 |
                 uint32_t(rgba[i * 4 + 1]) << 8 | rgba[i * 4 + 2];
    struct Case {
        const char* name;
        SDL_Rect to;
        bool clipped;
        SDL_Rect clip;
        uint8_t alpha;
        bool opaque;
        uint32_t format;
    } cases[] = {
        {"enlarged", {10, 12, 150, 131}, false, {}, 255, false, SDL_PIXELFORMAT_ARGB8888},
        {"shrunk", {30, 20, 61, 47}, false, {}, 255, false, SDL_PIXELFORMAT_RGB888},
        {"wider only", {5, 5, 180, 80}, false, {}, 255, false, SDL_PIXELFORMAT_ARGB8888},
        {"faded", {10, 12, 150, 131}, false, {}, 128, false, SDL_PIXELFORMAT_RGB888},
        {"clipped", {10, 12, 150, 131}, true, {40, 50, 70, 60}, 255, false, SDL_PIXELFORMAT_ARGB8888},
        {"off the left and top", {-37, -21, 150, 131}, false, {}, 255, false, SDL_PIXELFORMAT_RGB888},
        {"off the right and bottom", {120, 100, 150, 131}, false, {}, 200, false, SDL_PIXELFORMAT_ARGB8888},
        {"opaque, faded", {10, 12, 150, 131}, false, {}, 100, true, SDL_PIXELFORMAT_RGB888},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto surface = [&] { return Backdrop(200, 160, c.format); };
        SDL_Surface *ours = surface(), *sdls = surface(), *before = surface();
        ASSERT_TRUE(BlendStretched(src.data(), 96, 80, 96 * 4, ours, c.to, c.clipped ? &c.clip : nullptr,
                                   c.alpha, c.opaque));

        // SDL's way: the picture (its alpha made 255 when opaque) stretched
        // into a surface of its own, then blended in.
        std::vector<uint32_t> shown(src);
        if (c.opaque)
            for (uint32_t& p : shown) p |= 0xff000000u;
        SDL_Surface* picture =
            SDL_CreateRGBSurfaceWithFormatFrom(shown.data(), 96, 80, 32, 96 * 4, SDL_PIXELFORMAT_ARGB8888);
        SDL_Surface* stretched =
            SDL_CreateRGBSurfaceWithFormat(0, c.to.w, c.to.h, 32, SDL_PIXELFORMAT_ARGB8888);
        ASSERT_EQ(SDL_SoftStretchLinear(picture, nullptr, stretched, nullptr), 0) << SDL_GetError();
        SDL_SetSurfaceBlendMode(stretched, SDL_BLENDMODE_BLEND);
        SDL_SetSurfaceAlphaMod(stretched, c.alpha);
        SDL_SetClipRect(sdls, c.clipped ? &c.clip : nullptr);
        SDL_Rect at = c.to;
        ASSERT_EQ(SDL_BlitSurface(stretched, nullptr, sdls, &at), 0);

        int worst = 0, changed = 0, outside = 0;
        const SDL_Rect all{0, 0, 200, 160};
        SDL_Rect inside;
        SDL_IntersectRect(&c.to, c.clipped ? &c.clip : &all, &inside);
        SDL_IntersectRect(&inside, &all, &inside);
        for (int y = 0; y < 160; ++y)
            for (int x = 0; x < 200; ++x) {
                auto at = [&](SDL_Surface* s) {
                    return reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(s->pixels) +
                                                             y * s->pitch)[x];
                };
                const uint32_t a = at(ours), b = at(sdls);
                const SDL_Point p{x, y};
                if (!SDL_PointInRect(&p, &inside)) {
                    outside += a != at(before);
                    continue;
                }
                changed += a != at(before);
                for (int shift : {0, 8, 16})
                    worst = std::max(worst, std::abs(int((a >> shift) & 255) - int((b >> shift) & 255)));
                if (c.format == SDL_PIXELFORMAT_ARGB8888)
                    worst = std::max(worst, std::abs(int(a >> 24) - int(b >> 24)));
            }
        EXPECT_LE(worst, 4) << "as SDL draws it, but for rounding";
        EXPECT_EQ(outside, 0) << "pixels changed outside the clip";
        EXPECT_GT(changed, inside.w * inside.h / 4) << "the picture is drawn";
        for (SDL_Surface* s : {ours, sdls, before, picture, stretched}) SDL_FreeSurface(s);
    }
}

TEST(BlendTurned, DrawsWhatSdlsTurnedCopyDrawsWithoutItsTemporaries) {
    // Large turned pictures (the winner's rays) are turned and blended here,
    // straight into the output, where SDL stretched them into one surface and
    // turned them into another. The picture must land where SDL puts it, the
    // same way round, mirrored the same way and blended alike. A picture of
    // smooth ramps (red across, green down, alpha across) shows any of those
    // wrong as tens of steps; SDL samples half a pixel off the centres and
    // resamples twice, worth a step or two on these ramps. At the rim the two
    // may take a pixel differently.
    constexpr int kW = 96, kH = 80, kSide = 240;
    std::vector<uint32_t> src(kW * kH);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            src[y * kW + x] = uint32_t(150 + 105 * x / (kW - 1)) << 24 | uint32_t(255 * x / (kW - 1)) << 16 |
                              uint32_t(255 * y / (kH - 1)) << 8 | uint32_t(255 - 127 * x / (kW - 1));
    struct Case {
        const char* name;
        SDL_FRect to;
        double degrees;
        bool mirrored;
        bool clipped;
        SDL_Rect clip;
        uint8_t alpha;
    } cases[] = {
        {"a quarter turn and a bit", {40, 50, 150, 131}, 97, false, false, {}, 255},
        {"a little, shrunk", {70, 80, 61, 47}, 12.5, false, false, {}, 255},
        {"mirrored", {40, 50, 150, 131}, 33, true, false, {}, 255},
        {"mirrored, turned back", {40, 50, 170, 120}, -141, true, false, {}, 255},
        {"faded", {40, 50, 150, 131}, 213, false, false, {}, 128},
        {"clipped", {40, 50, 150, 131}, 60, false, true, {60, 70, 90, 80}, 255},
        {"off the edges", {-60, 150, 180, 140}, 300, false, false, {}, 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto surface = [&] { return Backdrop(kSide, kSide, SDL_PIXELFORMAT_ARGB8888); };
        SDL_Surface *ours = surface(), *sdls = surface(), *before = surface();
        ASSERT_TRUE(BlendTurned(src.data(), kW, kH, kW * 4, ours, c.to, c.degrees, c.mirrored,
                                c.clipped ? &c.clip : nullptr, c.alpha));

        SDL_Renderer* r = SDL_CreateSoftwareRenderer(sdls);
        ASSERT_NE(r, nullptr) << SDL_GetError();
        SDL_Texture* t = SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, kW, kH);
        SDL_UpdateTexture(t, nullptr, src.data(), kW * 4);
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
        SDL_SetTextureAlphaMod(t, c.alpha);
        if (c.clipped) SDL_RenderSetClipRect(r, &c.clip);
        ASSERT_EQ(SDL_RenderCopyExF(r, t, nullptr, &c.to, c.degrees, nullptr,
                                    c.mirrored ? SDL_FLIP_VERTICAL : SDL_FLIP_NONE),
                  0)
            << SDL_GetError();
        SDL_RenderFlush(r);

        // Where a pixel's centre falls in the picture: inside by more than
        // two pixels, or on the rim.
        const double turn = c.degrees * std::acos(-1.0) / 180, cs = std::cos(turn), sn = std::sin(turn);
        auto inner = [&](int x, int y) {
            const double dx = x + 0.5 - (c.to.x + c.to.w / 2), dy = y + 0.5 - (c.to.y + c.to.h / 2);
            const double u = dx * cs + dy * sn, v = -dx * sn + dy * cs;
            return std::fabs(u) < c.to.w / 2 - 2 && std::fabs(v) < c.to.h / 2 - 2;
        };
        int worst = 0, inside = 0, rimDiffers = 0, outside = 0;
        double total = 0;
        const SDL_Rect all{0, 0, kSide, kSide};
        const SDL_Rect& shown = c.clipped ? c.clip : all;
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x) {
                auto at = [&](SDL_Surface* s) {
                    return reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(s->pixels) +
                                                             y * s->pitch)[x];
                };
                const uint32_t a = at(ours), b = at(sdls), was = at(before);
                const SDL_Point p{x, y};
                if (!SDL_PointInRect(&p, &shown)) {
                    outside += a != was;
                    continue;
                }
                if (!inner(x, y)) {
                    rimDiffers += (a == was) != (b == was);
                    continue;
                }
                ++inside;
                for (int shift : {0, 8, 16}) {
                    const int d = std::abs(int((a >> shift) & 255) - int((b >> shift) & 255));
                    worst = std::max(worst, d);
                    total += d;
                }
            }
        ASSERT_GT(inside, 1500) << "the picture is drawn";
        EXPECT_LT(total / (3.0 * inside), 2.0) << "on average";
        EXPECT_LE(worst, 8);
        EXPECT_LT(rimDiffers, 2 * (c.to.w + c.to.h)) << "pixels taken by one and not the other";
        EXPECT_EQ(outside, 0) << "pixels changed outside the clip";
        SDL_DestroyTexture(t);
        SDL_DestroyRenderer(r);
        for (SDL_Surface* s : {ours, sdls, before}) SDL_FreeSurface(s);
    }
}

TEST(SpriteRaster, APictureIsTheSameWhateverTheBufferHeldBefore) {
    // Pictures are drawn straight into the caller's buffer: what it held, and
    // how big it was, must not show through.
    SpritePtr logo = LoadSprite("dev/logo.svg");
    ASSERT_TRUE(logo);
    std::vector<uint8_t> fresh;
    ASSERT_TRUE(RasterizeSprite(*logo, 96, 80, fresh));
    ASSERT_EQ(fresh.size(), 96u * 80 * 4);
    size_t seen = 0, clear = 0;
    for (size_t i = 3; i < fresh.size(); i += 4) {
        seen += fresh[i] > 0;
        clear += fresh[i] == 0 && fresh[i - 1] == 0 && fresh[i - 2] == 0 && fresh[i - 3] == 0;
    }
    ASSERT_GT(seen, 100u);
    ASSERT_GT(clear, 100u) << "the logo has clear corners to show garbage through";
    struct Case {
        const char* what;
        std::vector<uint8_t> before;
    } cases[] = {
        {"same size, all white", std::vector<uint8_t>(fresh.size(), 0xff)},
        {"larger, all white", std::vector<uint8_t>(fresh.size() * 2, 0xff)},
        {"smaller, all white", std::vector<uint8_t>(fresh.size() / 3, 0xff)},
        {"a picture of another size", {}},
    };
    ASSERT_TRUE(RasterizeSprite(*logo, 40, 200, cases[3].before));
    for (Case& c : cases) {
        ASSERT_TRUE(RasterizeSprite(*logo, 96, 80, c.before)) << c.what;
        EXPECT_TRUE(c.before == fresh) << c.what;
    }
    std::vector<uint8_t> refused(16, 7);
    EXPECT_FALSE(RasterizeSprite(*logo, 0, 80, refused));
    EXPECT_FALSE(RasterizeSprite(*logo, 96, 100000, refused));
}

namespace {

const char* const kBoards[] = {"carrom/board_classic.svg", "carrom/board_rosewood.svg",
                               "carrom/board_maple.svg",   "carrom/board_teak.svg",
                               "carrom/board_emerald.svg", "carrom/board_slate.svg"};

// The largest difference of one premultiplied channel between two straight
// RGBA pictures of one size, and how many pixels differ by more than one step.
struct Difference {
    int most = 0;
    size_t pixelsOverOne = 0;
};
Difference Compare(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    Difference d;
    for (size_t i = 0; i + 3 < a.size() && i + 3 < b.size(); i += 4) {
        int worst = std::abs(a[i + 3] - b[i + 3]);
        for (int c = 0; c < 3; ++c)
            worst = std::max(worst, std::abs(a[i + c] * a[i + 3] / 255 - b[i + c] * b[i + 3] / 255));
        d.most = std::max(d.most, worst);
        d.pixelsOverOne += worst > 1;
    }
    return d;
}

}  // namespace

TEST(SpriteRaster, ALargePictureDrawnInStripsIsThePictureDrawnWhole) {
    // librsvg keeps several surfaces the size of what it draws while a filter
    // runs, so large pictures are drawn a strip of rows at a time: the strips
    // must join into the picture drawn whole (no seam, no row lost or moved,
    // stretched as the whole is, a blur reaching across strips), and no strip
    // drawn may pass its byte budget (or four halos, when that is more).
    struct Case {
        const char* asset;
        int width, height;
        size_t stripBytes;
        bool blurs;
    } cases[] = {
        {"carrom/board_classic.svg", 600, 600, kSvgStripBytes, false},
        {"carrom/board_classic.svg", 600, 600, 600 * 4 * 7, false},  // 86 strips of 7 rows
        {"carrom/board_maple.svg", 700, 700, kSvgStripBytes, false},
        {"carrom/board_emerald.svg", 640, 640, kSvgStripBytes, false},
        {"carrom/board_slate.svg", 480, 720, kSvgStripBytes, false},  // stretched
        {"dev/logo.svg", 900, 500, 900 * 4 * 33, false},              // stretched, no filter at all
        {"ui/popup_panel.svg", 900, 1100, kSvgStripBytes, true},      // a shadow blur and a grain
        {"ui/popup_panel.svg", 600, 1100, 600 * 4 * 5, true},         // stretched; halos over tiny strips
        {"ui/hint_card.svg", 1280, 560, kSvgStripBytes, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.asset) + " " + std::to_string(c.width) + "x" + std::to_string(c.height));
        SpritePtr sprite = LoadSprite(c.asset);
        ASSERT_TRUE(sprite);
        const StripPlan plan = PlanStrips(c.asset, c.width, c.height, c.stripBytes);
        ASSERT_GT(plan.rows, 0) << "drawn in strips";
        EXPECT_EQ(plan.halo > 0, c.blurs);
        EXPECT_LE(static_cast<size_t>(plan.rows + 2 * plan.halo) * c.width * 4,
                  std::max(c.stripBytes, static_cast<size_t>(4 * plan.halo) * c.width * 4));
        EXPECT_EQ(PlanStrips(c.asset, c.width, c.height, SIZE_MAX).rows, 0);
        std::vector<uint8_t> strips, whole;
        ASSERT_TRUE(RasterizeSprite(*sprite, c.width, c.height, strips, c.stripBytes));
        ASSERT_TRUE(RasterizeSprite(*sprite, c.width, c.height, whole, SIZE_MAX));
        ASSERT_EQ(strips.size(), whole.size());
        const Difference d = Compare(strips, whole);
        // Rounding moves a few pixels of the noise by a step or two (the
        // turbulence's sharp creases by up to five): a seam, a strip a row
        // off or a blur cut at a strip's edge moves thousands.
        EXPECT_LE(d.most, 8);
        EXPECT_LE(d.pixelsOverOne, strips.size() / 4 / 1000) << "at most 0.1% of the pixels off by two steps";
    }
    // Every board, at the sizes a window asks for, is drawn in strips.
    for (const char* board : kBoards)
        for (int side : {400, 1024, 1900}) {
            const StripPlan plan = PlanStrips(board, side, side);
            EXPECT_GT(plan.rows, 0) << board << " " << side;
            EXPECT_EQ(plan.halo, 0) << board << " " << side;
            EXPECT_LE(static_cast<size_t>(plan.rows) * side * 4, kSvgStripBytes) << board << " " << side;
        }
    // Drawn whole: a blur under a scaling transform (its reach in pixels is
    // not known), and a picture no larger than a strip.
    EXPECT_EQ(PlanStrips("snakeladder/die_2.svg", 1024, 1024).rows, 0);
    EXPECT_EQ(PlanStrips("carrom/board_classic.svg", 256, 256).rows, 0);
}

TEST(SpriteRaster, APictureWithTextDrawnAtSizeAfterSizeKeepsNoFontOfEach) {
    // librsvg's text goes through Pango, whose font map kept every size it
    // had opened, each with its glyphs: the foul banner drawn at a new size
    // for every size a resized window passed through grew the heap by 25-40 KB
    // each time, without end. Past cairo's own few hundred recent sizes (the
    // first two rounds), another round of new sizes leaves the heap as it was.
    SpritePtr label = LoadSprite("dev/label.svg");
    ASSERT_TRUE(label);
    std::vector<uint8_t> rgba;
    size_t heap[4] = {};
    for (int round = 0; round < 4; ++round) {
        for (int w = 60 + round * 300; w < 60 + (round + 1) * 300; ++w)
            ASSERT_TRUE(RasterizeSprite(*label, w, w / 4, rgba));
        heap[round] = HeapInUse();
    }
    EXPECT_LT(heap[3], heap[2] + (size_t{512} << 10))
        << "300 sizes kept " << (heap[3] - heap[2]) / 1024 << " KB";
}

TEST(SpriteRaster, EachBoardsGrainLooksAsItDidWhenItsBandsWereMovedInTheFilter) {
    // The wood boards' grain was three bands of one noise moved into place by
    // feOffset inside the filter, the stone boards' speckle one noise square
    // repeated by feTile: both read far outside a strip's rows. They are now
    // made where they are drawn. The grain's brightness and spread on a patch
    // of each band (luma mean and deviation at 520 px, away from the lines)
    // are those the previous filters drew; a lost band or grain shows at once
    // (the bare board is 6 to 22 steps lighter and its patches about flat).
    struct Band {
        double mean, deviation;
    };
    struct Case {
        const char* board;
        Band bands[3];
    } cases[] = {
        {"carrom/board_classic.svg", {{205.2, 16.2}, {207.1, 15.0}, {194.7, 13.3}}},
        {"carrom/board_rosewood.svg", {{153.1, 10.3}, {154.9, 9.1}, {145.7, 7.4}}},
        {"carrom/board_maple.svg", {{181.2, 17.8}, {175.2, 16.1}, {172.2, 13.8}}},
        {"carrom/board_teak.svg", {{161.4, 17.9}, {155.4, 15.3}, {149.6, 12.6}}},
        {"carrom/board_emerald.svg", {{143.2, 7.4}, {142.7, 5.2}, {133.0, 5.0}}},
        {"carrom/board_slate.svg", {{133.7, 7.4}, {133.2, 4.7}, {123.5, 4.5}}},
    };
    constexpr int kSide = 520, kX0 = 51, kX1 = 76;
    constexpr int kRows[3][2] = {{67, 155}, {218, 301}, {364, 416}};
    for (const Case& c : cases) {
        SpritePtr board = LoadSprite(c.board);
        ASSERT_TRUE(board) << c.board;
        std::vector<uint8_t> rgba;
        ASSERT_GT(PlanStrips(c.board, kSide, kSide).rows, 0) << c.board;
        ASSERT_TRUE(RasterizeSprite(*board, kSide, kSide, rgba)) << c.board;
        for (int b = 0; b < 3; ++b) {
            std::vector<double> luma;
            for (int y = kRows[b][0]; y < kRows[b][1]; ++y)
                for (int x = kX0; x < kX1; ++x) {
                    const uint8_t* p = &rgba[(static_cast<size_t>(y) * kSide + x) * 4];
                    luma.push_back((299 * p[0] + 587 * p[1] + 114 * p[2]) / 1000.0);
                }
            double mean = 0, spread = 0;
            for (double v : luma) mean += v;
            mean /= luma.size();
            for (double v : luma) spread += (v - mean) * (v - mean);
            spread = std::sqrt(spread / luma.size());
            EXPECT_NEAR(mean, c.bands[b].mean, 1.0) << c.board << " band " << b;
            EXPECT_NEAR(spread, c.bands[b].deviation, 0.8) << c.board << " band " << b;
        }
    }
}

TEST(SpriteText, TheFoulBannersTextDrawsWithNoLeakReportedAtExit) {
    // The banner is the one picture with SVG text: librsvg lays it out through
    // pango and fontconfig, which keep their process-wide state until exit.
    // The sanitizer build must not count that as our leak (this test's
    // process then exits 1), nor hide it from the picture.
    SpritePtr banner = LoadSprite("ui/foul_banner.svg");
    ASSERT_NE(banner, nullptr);
    std::vector<uint8_t> rgba;
    ASSERT_TRUE(RasterizeSprite(*banner, 512, 128, rgba));
    size_t opaque = 0;
    for (size_t i = 3; i < rgba.size(); i += 4) opaque += rgba[i] > 200;
    EXPECT_GT(opaque, 1000u);
}

namespace {

// The files mapped into this process that are a GL driver or what it pulls in.
std::vector<std::string> GlDriverFilesLoaded() {
    std::ifstream maps("/proc/self/maps");
    std::set<std::string> found;
    for (std::string line; std::getline(maps, line);) {
        const size_t slash = line.find('/');
        if (slash == std::string::npos) continue;
        const std::string file = line.substr(slash);
        for (const char* part : {"_dri.so", "libLLVM", "/libGLX", "/libGL.", "/libEGL_mesa", "/libgallium"})
            if (file.find(part) != std::string::npos) found.insert(file);
    }
    return {found.begin(), found.end()};
}

}  // namespace

TEST(RenderDevice, AWindowDrawnInSoftwareLoadsNoGLDriver) {
    // SDL shows the software renderer's surface through a GL texture unless
    // told not to: that loaded llvmpipe and LLVM (about 60 MB resident) into
    // every window run drawn in software, just to copy pixels.
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
    SDL_SetHintWithPriority(SDL_HINT_RENDER_DRIVER, "software", SDL_HINT_OVERRIDE);
    WindowSettings settings;
    settings.vsync = false;
    std::string error;
    {
        auto device = RenderDevice::OpenWindow(settings, &error);
        ASSERT_TRUE(device) << error;
        EXPECT_TRUE(device->Software());
        for (int frame = 0; frame < 3; ++frame) {
            SDL_SetRenderDrawColor(device->Renderer(), 200, 40, 40, 255);
            SDL_RenderClear(device->Renderer());
            SDL_RenderPresent(device->Renderer());
        }
        EXPECT_EQ(GlDriverFilesLoaded(), std::vector<std::string>{});
    }
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, nullptr, SDL_HINT_OVERRIDE);
    SDL_SetHintWithPriority(SDL_HINT_RENDER_DRIVER, nullptr, SDL_HINT_OVERRIDE);
}

TEST(RenderDevice, OnlyAGlThatDrawsOnTheCpuGivesWayToTheSoftwareRenderer) {
    // GL_RENDERER texts as drivers report them.
    const struct {
        const char* glRenderer;
        bool software;
    } cases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
        {"softpipe", true},
        {"Software Rasterizer", true},
        {"zink Vulkan 1.3(llvmpipe (LLVM 15.0.6, 256 bits) (MESA_LLVMPIPE))", true},
        {"Microsoft Basic Render Driver", true},
        // AMD's hardware driver names LLVM too; a virtual GPU passes the host's through.
        {"AMD Radeon RX 580 Series (radeonsi, polaris10, LLVM 15.0.6, DRM 3.49, 6.1.0-13-amd64)", false},
        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
        {"NVIDIA GeForce GTX 1660/PCIe/SSE2", false},
        {"virgl (Mesa Intel(R) UHD Graphics 620)", false},
        {"SVGA3D; build: RELEASE;  LLVM;", false},
        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(SoftwareGl(c.glRenderer), c.software) << c.glRenderer;
}
