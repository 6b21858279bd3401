// The cost of one frame: the engine loop headless with 2,000 objects and 200
// tweens, and one software-rendered frame of ~60 images and some text next to
// bare SDL drawing the same pictures, as a ratio.
#include <SDL.h>
#include <SDL_ttf.h>
#include <benchmark/benchmark.h>
#include <spdlog/spdlog.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "backends/render/SdlRenderer.h"
#include "backends/render/SpriteRaster.h"
#include "backends/render/TextRaster.h"
#include "engine/Engine.h"
#include "engine/ui/Camera.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/Input.h"
#include "engine/ui/Text.h"

using namespace engine;

#include "RatioReporter.h"

namespace {

// Some per-frame work, as game components do.
struct Spinner : Component {
    // Degrees per second. At the 1/60 s step the benchmark uses, a Spinner turns 1.5 degrees a
    // frame.
    float speed = 90;
    void Update() override {
        GetObject().SetLocalAngle(GetObject().LocalAngle() + speed * GameTime().deltaTime);
    }
};

// Builds a canvas with 100 groups of 20 items. Of every ten items the first carries a Spinner and
// the sixth a tween, so 200 of each run, never both on one item, and the other 1,600 items are
// still.
void BuildLoadScene(Engine& eng) {
    eng.CreateObject("Camera")->AddComponent<Camera>();
    Object* canvas = eng.CreateObject("Canvas");
    canvas->SetLocalScale({1.0f / 192, 1.0f / 192, 1});
    Object* group = nullptr;
    for (int i = 0; i < 2000; ++i) {
        // True at i = 0 as well, so group is set before the first item needs it as a parent.
        if (i % 20 == 0) group = eng.CreateObject("Group", canvas);
        Object* o = eng.CreateObject("Item", group);
        // 40 columns by 50 rows, the row coming from integer division: item 85 is in column 5 of
        // row 2, at (-375, -830).
        o->SetLocalPosition(
            {static_cast<float>(i % 40) * 25 - 500, static_cast<float>(i / 40) * 35 - 900, 0});
        auto* img = o->AddComponent<Image>();
        img->size = {20, 20};
        if (i % 10 == 0) o->AddComponent<Spinner>();
        // The huge length keeps the tweens running through the whole benchmark, so late frames do
        // the same work as early ones.
        if (i % 10 == 5) eng.Tweens().Value(o, 0, 1, 1e6f).OnUpdate([img](float v) { img->fillAmount = v; });
    }
}

void BM_HeadlessFrame(benchmark::State& state) {
    Engine eng;
    eng.SetInput(std::make_unique<EventSystem>(eng));
    BuildLoadScene(eng);
    // Keeps the work of the first frames out of the timing.
    eng.RunFrames(2);
    for (auto _ : state) eng.Frame(1.0 / 60.0);
    state.counters["objects"] = static_cast<double>(eng.ObjectCount());
    state.counters["tweens"] = static_cast<double>(eng.Tweens().Count());
}
BENCHMARK(BM_HeadlessFrame)->Unit(benchmark::kMicrosecond);

// The canvas is scaled so that one canvas unit covers half a pixel; this screen therefore shows
// 1080 by 1920 canvas units.
constexpr int kW = 540, kH = 960;
constexpr int kImages = 60, kTexts = 6;

// The picture that both rendering benchmarks start from. The renderer pointer may be null, so they
// test it before they use the device.
struct DrawScene {
    Engine eng;
    SdlRenderer* renderer = nullptr;
    DrawScene() {
        renderer = InstallOffscreenRenderer(eng, kW, kH);
        Camera* cam = eng.CreateObject("Camera")->AddComponent<Camera>();
        cam->background = Color::Hex(0x223344);
        Object* canvas = eng.CreateObject("Canvas");
        canvas->SetLocalScale({1.0f / 192, 1.0f / 192, 1});
        SpritePtr sprites[3] = {LoadSprite("dev/logo.svg"), LoadSprite("dev/knob.svg"),
                                LoadSprite("dev/spark.svg")};
        for (int i = 0; i < kImages; ++i) {
            Object* o = eng.CreateObject("Img", canvas);
            // Six columns by ten rows, 170 units apart, running from (-425, -760) to (425, 770).
            // The bare SDL benchmark repeats this arithmetic, as it does the angles, sizes and
            // texts, so a change here must be made there too or the ratio compares different
            // pictures.
            o->SetLocalPosition(
                {static_cast<float>(i % 6) * 170 - 425, static_cast<float>(i / 6) * 170 - 760, 0});
            o->SetLocalAngle(static_cast<float>(i * 7));
            auto* img = o->AddComponent<Image>();
            img->size = {140, 140};
            img->sprite = sprites[i % 3];
        }
        for (int i = 0; i < kTexts; ++i) {
            Object* o = eng.CreateObject("Txt", canvas);
            o->SetLocalPosition({0, 880 - static_cast<float>(i) * 60, 0});
            auto* t = o->AddComponent<Text>();
            t->size = {1000, 60};
            t->fontSize = 44;
            t->text = "Score <color=#ffd27a>" + std::to_string(i * 125) + "</color> points";
        }
        eng.RunFrames(1);  // warms the caches
    }
};

// Times drawing alone: the loop calls the renderer's Draw and not the engine's Frame, so component
// updates stay out of the ratio with bare SDL.
void BM_RenderFrameEngine(benchmark::State& state) {
    DrawScene scene;
    if (!scene.renderer) {
        state.SkipWithError("no off-screen renderer");
        return;
    }
    SDL_Renderer* r = scene.renderer->Device().Renderer();
    for (auto _ : state) {
        scene.renderer->Draw();
        SDL_RenderFlush(r);  // SDL queues draws; flushing makes it rasterise them
    }
    // Read after the loop, so the counters describe the last draw and are not sums over the
    // iterations.
    state.counters["drawCalls"] = scene.renderer->LastStats().drawCalls;
    state.counters["quads"] = scene.renderer->LastStats().quads;
}
BENCHMARK(BM_RenderFrameEngine)->Unit(benchmark::kMicrosecond);

// The same pictures at the same pixel sizes, turned the same way, with one
// SDL_RenderCopyEx each: what a hand-written SDL program would do.
void BM_RenderFrameBareSdl(benchmark::State& state) {
    DrawScene scene;  // the same device set-up; its engine is not drawn
    if (!scene.renderer) {
        state.SkipWithError("no off-screen renderer");
        return;
    }
    SDL_Renderer* r = scene.renderer->Device().Renderer();
    const int px = 140 / 2;  // 140 canvas units at half a pixel each
    const char* assets[3] = {"dev/logo.svg", "dev/knob.svg", "dev/spark.svg"};
    std::vector<SDL_Texture*> textures;
    for (const char* a : assets) {
        std::vector<uint8_t> rgba;
        RasterizeSprite(*LoadSprite(a), 72, 72, rgba);  // the engine's size bucket for 70 px
        // On a little-endian machine this packed format lies in memory as R, G, B, A bytes, the
        // order of the rasterised buffer.
        SDL_Texture* t = SDL_CreateTexture(r, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STATIC, 72, 72);
        SDL_UpdateTexture(t, nullptr, rgba.data(), 72 * 4);
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);  // the engine filters its pictures too
        textures.push_back(t);
    }
    FontLibrary fonts;
    std::vector<std::pair<SDL_Texture*, SDL_Rect>> texts;
    for (int i = 0; i < kTexts; ++i) {
        SDL_Surface* s =
            RenderTextSurface(fonts, "Score <color=#ffd27a>" + std::to_string(i * 125) + "</color> points",
                              44, false, TextAlign::Center, Color::White(), 0.5f);
        SDL_Texture* t = SDL_CreateTextureFromSurface(r, s);
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
        // Turns a centre in canvas units, with y upwards, into a top left corner in pixels, with y
        // downwards. For i = 0 the centre is at y = 480 - 440 = 40. The surface's size is needed
        // here, so it is freed only afterwards.
        texts.push_back({t, {kW / 2 - s->w / 2, kH / 2 - (880 - i * 60) / 2 - s->h / 2, s->w, s->h}});
        SDL_FreeSurface(s);
    }
    // Rasterising and uploading are done by now; the timed part is the clear, the copies and the
    // flush.
    for (auto _ : state) {
        // The same colour as the scene camera's background, 0x223344.
        SDL_SetRenderDrawColor(r, 0x22, 0x33, 0x44, 255);
        SDL_RenderClear(r);
        for (int i = 0; i < kImages; ++i) {
            // The scene's grid at half scale with y flipped: image 0 has its centre at (57.5,
            // 860), bottom left, and image 59 at (482.5, 95), top right.
            float cx = kW / 2.0f + ((i % 6) * 170 - 425) / 2.0f,
                  cy = kH / 2.0f - ((i / 6) * 170 - 760) / 2.0f;
            SDL_FRect dst{cx - px / 2.0f, cy - px / 2.0f, static_cast<float>(px), static_cast<float>(px)};
            // SDL turns clockwise for positive angles, hence the minus sign. The null centre turns
            // the picture about the middle of dst.
            SDL_RenderCopyExF(r, textures[static_cast<size_t>(i % 3)], nullptr, &dst, -i * 7.0, nullptr,
                              SDL_FLIP_NONE);
        }
        for (auto& [t, rect] : texts) SDL_RenderCopy(r, t, nullptr, &rect);
        SDL_RenderFlush(r);
    }
    // The textures belong to the scene's renderer, so they go before the scene does at the end of
    // the function.
    for (auto* t : textures) SDL_DestroyTexture(t);
    for (auto& [t, rect] : texts) SDL_DestroyTexture(t);
}
BENCHMARK(BM_RenderFrameBareSdl)->Unit(benchmark::kMicrosecond);

// A large turned picture (the winner's rays at 1400x1900): the renderer's own
// one-pass turn and blend against SDL's software renderer, which stretches it
// into one surface and turns it into another before blending it in.
struct TurnedCopy {
    // The picture is slightly larger than the square it lands on, so both ways have to scale as
    // well as turn.
    static constexpr int kPicture = 704, kLands = 690;
    SDL_Surface* output = SDL_CreateRGBSurfaceWithFormat(0, 1400, 1900, 32, SDL_PIXELFORMAT_ARGB8888);
    std::vector<uint32_t> picture = std::vector<uint32_t>(size_t{kPicture} * kPicture);
    // Centred across the output at x = 355 + 345 = 700. Half the diagonal is about 488, so at any
    // angle the turned square stays within x 212 to 1188 and y 457 to 1433, and nothing is
    // clipped.
    SDL_FRect to{355, 600, kLands, kLands};
    TurnedCopy() {
        std::vector<uint8_t> rgba;
        // Packs R, G, B, A bytes into ARGB words: 11 22 33 80 in hex becomes 0x80112233. If
        // rasterising fails, the picture keeps its zeros and is fully transparent.
        if (RasterizeSprite(*LoadSprite("ui/rays.svg"), kPicture, kPicture, rgba))
            for (size_t i = 0; i < picture.size(); ++i)
                picture[i] = uint32_t(rgba[i * 4 + 3]) << 24 | uint32_t(rgba[i * 4]) << 16 |
                             uint32_t(rgba[i * 4 + 1]) << 8 | rgba[i * 4 + 2];
        // Filled once, not per iteration, so each copy blends over the ones before it, in both
        // benchmarks alike.
        SDL_FillRect(output, nullptr, 0xff402010u);
    }
    ~TurnedCopy() { SDL_FreeSurface(output); }
};

void BM_TurnedCopyOurs(benchmark::State& state) {
    TurnedCopy t;
    double degrees = 0;
    for (auto _ : state) {
        // The angle grows before each call, from 0.4 degrees to a full turn after 900 iterations,
        // so the time averages over many angles. The SDL version steps the same way.
        BlendTurned(t.picture.data(), TurnedCopy::kPicture, TurnedCopy::kPicture, TurnedCopy::kPicture * 4,
                    t.output, t.to, degrees += 0.4, false, nullptr, 255);
        benchmark::DoNotOptimize(t.output->pixels);
    }
}
BENCHMARK(BM_TurnedCopyOurs)->Unit(benchmark::kMicrosecond);

void BM_TurnedCopySdl(benchmark::State& state) {
    TurnedCopy t;
    // This renderer draws straight into the output surface, so it has to be destroyed before t
    // frees that surface.
    SDL_Renderer* r = SDL_CreateSoftwareRenderer(t.output);
    SDL_Texture* texture = SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC,
                                             TurnedCopy::kPicture, TurnedCopy::kPicture);
    SDL_UpdateTexture(texture, nullptr, t.picture.data(), TurnedCopy::kPicture * 4);
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
    double degrees = 0;
    for (auto _ : state) {
        SDL_RenderCopyExF(r, texture, nullptr, &t.to, degrees += 0.4, nullptr, SDL_FLIP_NONE);
        SDL_RenderFlush(r);
    }
    SDL_DestroyTexture(texture);
    SDL_DestroyRenderer(r);
}
BENCHMARK(BM_TurnedCopySdl)->Unit(benchmark::kMicrosecond);

// Prints what the console reporter prints, then the engine/bare ratio.

}  // namespace

// Runs the benchmarks, then prints the ratios from the times the reporter kept. Looking names up
// with find means a filter that leaves a benchmark out just drops its line. A ratio above 1 means
// our side is slower: 3000 us against 2000 us prints 1.50.
int main(int argc, char** argv) {
    spdlog::set_level(spdlog::level::warn);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto engineIt = reporter.times.find("BM_RenderFrameEngine");
    auto bareIt = reporter.times.find("BM_RenderFrameBareSdl");
    if (engineIt != reporter.times.end() && bareIt != reporter.times.end() && bareIt->second > 0)
        std::printf("rendered frame, engine / bare SDL: %.2f\n", engineIt->second / bareIt->second);
    auto oursIt = reporter.times.find("BM_TurnedCopyOurs");
    auto sdlIt = reporter.times.find("BM_TurnedCopySdl");
    if (oursIt != reporter.times.end() && sdlIt != reporter.times.end() && sdlIt->second > 0)
        std::printf("turned copy of a 690x690 picture, ours / SDL's: %.2f\n", oursIt->second / sdlIt->second);
    // The time is already in microseconds, because the benchmark is registered with that unit.
    if (auto it = reporter.times.find("BM_HeadlessFrame"); it != reporter.times.end())
        std::printf("headless frame of 2,000 objects and 200 tweens: %.1f us\n", it->second);
    benchmark::Shutdown();
    return 0;
}
