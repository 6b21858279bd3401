#pragma once
// The SDL back end of the frame loop: clears to the main camera's background
// and draws every active Image, Text, LineRenderer and ParticleBurst in
// hierarchy order (depth-first, sibling order, later on top) through that
// camera, clipped to its letterboxed viewport.
//
// Pictures are made at the pixel size they are drawn at and cached: SVG
// sprites per sprite and size bucket, texts per string, pixel size, weight,
// alignment and base colour. Cached pictures unused for a few seconds go,
// and the cache is bounded by bytes: room for a new picture is made before
// it is drawn, least recently drawn first (never one drawn in the frame being
// made, nor, while one frame alone draws more than the budget, what the last
// frame drew), so resizing the window again and again cannot pile up a copy
// of every picture at every size. The memory of evicted pictures goes back
// to the system (the allocator's thresholds are pinned, and its free pages
// trimmed after an eviction).
//
// A frame is built first as a draw list (batches of vertices, whole-picture
// copies, the background, the clip and the output size) and rasterised
// after. In a window, Render compares the list with the one on screen: the
// same draws of the same pictures (told apart by a number each, not by
// address), with nothing lost on screen (Invalidate), are neither rasterised
// nor shown again, so an idle screen costs a walk of the scene and no
// drawing. Off-screen renderers rasterise every frame, as they always did.
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "backends/render/RenderDevice.h"
#include "backends/render/TextRaster.h"
#include "engine/Engine.h"
#include "engine/ui/Camera.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/LineRenderer.h"
#include "engine/ui/ParticleBurst.h"
#include "engine/ui/Text.h"

namespace engine {

class Camera;

// What a debug overlay may draw, in world units, on top of the scene.
class OverlayPainter {
public:
    virtual ~OverlayPainter() = default;
    virtual void Line(Vector2 a, Vector2 b, Color color) = 0;
    virtual void Circle(Vector2 center, float radius, Color color) = 0;
};

struct RenderStats {
    int drawCalls = 0;     // SDL_RenderGeometry calls
    int quads = 0;         // rectangles, sprites, texts, line segments, particles
    int texturesMade = 0;  // this frame: cache misses
    size_t cachedTextures = 0;
    size_t cachedBytes = 0;  // pixels held by the cached pictures (4 bytes each)
    size_t drawnBytes = 0;   // this frame: pixels of the distinct pictures it drew
    size_t openFonts = 0;    // font sizes kept open for texts
};

// Font sizes kept open between frames (each a FreeType face with its glyphs
// and HarfBuzz's copy of its tables: about 215 KB). A font is needed only
// while a text's picture is made; the sizes a screen keeps changing (a
// score, a countdown) are the ones used last, and a resize needs new sizes
// anyway. 24 of them were 5 MB, most of it sizes no longer shown.
constexpr size_t kKeptFontSizes = 8;

// The picture cache's default budget: a little over what one frame of a match
// usually draws in a large window (8.2 MB at 1400x1900 points, the backdrop
// made at half size; a pop-up over the board takes a frame to more, and
// CacheLimit keeps that), so a steady window makes nothing again, and under
// two such frames, so a resize does not keep the old size's pictures beside
// the new. An evicted size comes back from the pictures on disk
// (RasterCache), not from librsvg.
constexpr size_t kDefaultPictureCacheBytes = size_t{10} << 20;

class SdlRenderer : public RenderBackend {
public:
    explicit SdlRenderer(std::shared_ptr<RenderDevice> device);
    ~SdlRenderer() override;

    // Draws the frame and shows it; in a window, only when it differs from the
    // frame on screen or Invalidate was called since that one was shown.
    void Render() override;
    void Invalidate() override { m_invalid = true; }
    // Frames shown so far (each SDL_RenderPresent).
    uint64_t FramesPresented() const { return m_presented; }
    // Draws the frame into the back buffer without showing it.
    void Draw();
    // Draws the current frame and writes it as a PNG (same safe replace as
    // SavePng). False and a warning when it cannot.
    bool SaveScreenshot(const std::string& path);
    // The current frame, drawn now, as straight RGBA8 rows (alpha forced opaque).
    bool ReadFrame(std::vector<uint8_t>& rgba, int& width, int& height);

    // Called after the scene (and after the physics outlines, drawn while
    // Physics2D::DebugDraw() is on) each frame: further debug drawing.
    std::function<void(OverlayPainter&)> debugOverlay;

    const RenderStats& LastStats() const { return m_stats; }
    // Bytes the cached pictures may hold; lowering it trims the cache at once
    // (down to what the last frame drew).
    void SetPictureCacheBudget(size_t bytes);
    size_t PictureCacheBudget() const { return m_cacheBudget; }
    size_t PictureCacheBytes() const { return m_cacheBytes; }
    RenderDevice& Device() const { return *m_device; }
    // Off: every large plain rectangle goes through SDL's triangle filler, as
    // it did before FillRectangle (a reference to compare frames with).
    void SetOwnFills(bool on) { m_ownFills = on; }

private:
    struct CachedTexture {
        SDL_Texture* texture = nullptr;
        int width = 0, height = 0;
        uint64_t lastFrame = 0;
        uint64_t lastWalk = 0;  // the walk of the frame that last drew it (Walk)
        size_t bytes = 0;
        SpritePtr keepAlive;  // the sprite outlives its cache entry
    };
    class Painter;

    // One frame's draws in order: geometry (a run of the shared vertex and
    // index arrays, indices relative to the run's first vertex) or a whole
    // picture copied onto a rectangle.
    struct Batch {
        SDL_Texture* texture = nullptr;
        uint64_t picture = 0;  // the texture's number (MakeTexture); 0 for none
        bool copy = false;     // a whole picture on `dst`, or with no texture a fill of `dst`
        int firstVertex = 0, vertexCount = 0, firstIndex = 0, indexCount = 0;
        SDL_FRect dst{};
        double angle = 0;
        bool mirrored = false;
        SDL_Color color{255, 255, 255, 255};
    };
    struct DrawList {
        int width = 0, height = 0;
        SDL_Color background{0, 0, 0, 255};
        bool clipped = false;
        SDL_Rect clip{};
        std::vector<Batch> batches;
        std::vector<SDL_Vertex> vertices;
        std::vector<int> indices;
        void Clear();
        // Bit for bit: the same list rasterises to the same pixels.
        bool Same(const DrawList& other) const;
    };

    // Walks the scene into m_list, first without making anything when the
    // output's size has changed (see EvictUndrawn); makes any picture it needs.
    void Build();
    // One walk of the scene into m_list; a picture not in the cache is made,
    // or, while probing, left out.
    void Walk(int outW, int outH);
    // Rasterises m_list into the back buffer.
    void Raster();
    // A copy drawn into the output by BlendStretched (upright) or BlendTurned
    // (a large turned or mirrored one) when it can be; false to leave it to SDL.
    bool CopyInPlace(const Batch& b);
    void DrawObject(Object* o);
    // Finds the last opaque rectangle over all the frame shows, in drawing
    // order (m_cover): what comes before it is not drawn.
    void FindCover(Object* o);
    bool Covers(const Image& image) const;
    void DrawImage(const Image& image);
    void DrawText(const Text& text);
    void DrawLine(const LineRenderer& line);
    void DrawParticles(const ParticleBurst& burst);
    SDL_Texture* SpriteTexture(const SpritePtr& sprite, float pixelWidth, float pixelHeight);
    // Uploads straight RGBA8 rows; they are turned into the texture's format
    // in place, so `rgba` is the caller's scratch.
    SDL_Texture* MakeTexture(void* rgba, int width, int height, int pitch);
    // The SVG sprite drawn (or read back from disk) straight into a new
    // texture's own pixels; nullptr when that cannot be done here.
    SDL_Texture* DrawnTexture(const Sprite& sprite, int width, int height, bool& tried);
    void ReadyTexture(SDL_Texture* t);
    // Marks a cached picture drawn in this frame.
    void Touch(CachedTexture& entry);
    // Evicts the pictures unused for a few seconds.
    void Evict();
    // Evicts every picture the frame being built does not draw (as its first
    // walk found): after a resize, the sizes no longer shown.
    void EvictUndrawn();
    void EvictIf(const std::function<bool(const CachedTexture&)>& stale);
    // Counts a new entry in and evicts the least recently drawn ones while
    // the cache is over its budget.
    void Admit(CachedTexture& entry);
    // Evicts the least recently drawn pictures (never one of this frame) until
    // `incoming` more bytes fit in the budget, or nothing more can go.
    void TrimToBudget(size_t incoming = 0);
    // The bytes the cache may hold: the budget, or a little more than the
    // last frame drew when that alone is over it.
    size_t CacheLimit() const;

    // Batched geometry: consecutive draws with one texture go in one call.
    void Push(SDL_Texture* texture, const SDL_Vertex* v, int count, const int* indices, int indexCount);
    void PushQuad(SDL_Texture* texture, const Vector2 world[4], const Vector2 uv[4], Color color);
    void Flush();
    bool CopyRectangle(SDL_Texture* texture, const SDL_Vertex v[4]);
    // An untextured upright rectangle as a fill of its own (software renderer).
    bool FillRectangle(const SDL_Vertex v[4]);
    SDL_FPoint ToPixels(Vector2 world) const;

    std::shared_ptr<RenderDevice> m_device;  // first member: destroyed last
    SDL_Renderer* m_sdl;
    std::unique_ptr<FontLibrary> m_fonts;
    std::map<std::tuple<const Sprite*, uint64_t, int, int>, CachedTexture> m_sprites;
    std::map<std::string, CachedTexture> m_texts;
    DrawList m_list;   // the frame being made
    DrawList m_shown;  // the frame on screen (in a window)
    SDL_Texture* m_batchTexture = nullptr;
    size_t m_batchVertex = 0, m_batchIndex = 0;  // where the open geometry run starts
    bool m_invalid = true;                       // nothing shown yet, or the screen's picture was lost
    uint64_t m_presented = 0;
    uint64_t m_pictures = 0;  // textures made so far: each one's number
    // world -> output pixels: x' = ax + bx * x, y' = ay + by * y
    float m_ax = 0, m_bx = 1, m_ay = 0, m_by = -1;
    float m_pixelsPerUnit = 1;  // output pixels per world unit
    // The software renderer's textures are plain memory, open to be drawn into.
    bool m_texturesInMemory = false;
    bool m_ownFills = true;              // FillRectangle may fill in place
    const Component* m_cover = nullptr;  // this walk's cover (FindCover)
    bool m_beneathCover = false;         // walking what the cover hides
    // The output's own format when it lays its pixels out as ARGB8888 does
    // (0 otherwise), and the SVGs whose pictures have come out opaque: those
    // are made in that format and copied without blending, which SDL's
    // software renderer stretches straight into the output.
    uint32_t m_opaqueFormat = 0;
    std::set<std::string> m_opaqueAssets;
    float m_density = 1;  // output pixels per screen point, as of the last frame that agreed
    uint64_t m_frame = 0;
    uint64_t m_walks = 0;
    bool m_probing = false;                   // walking to learn what the frame draws
    int m_builtWidth = 0, m_builtHeight = 0;  // the output's size for the last frame built
    size_t m_cacheBytes = 0;
    size_t m_cacheBudget = kDefaultPictureCacheBytes;
    size_t m_evictedBytes = 0;    // since the free pages were last given back
    size_t m_lastDrawnBytes = 0;  // what the last whole frame drew
    RenderStats m_stats;
};

// `src` (ARGB8888 rows, straight alpha; `opaque`: its alpha taken as 255)
// stretched onto `to` in `dst` (ARGB8888 or RGB888), resampled linearly and
// blended by its alpha times `alpha`, only inside `clip` (when given) and the
// surface: what SDL's software renderer does for a blended stretched copy,
// without its temporary surface the size of `to`. False when the formats do
// not suit.
bool BlendStretched(const uint32_t* src, int srcWidth, int srcHeight, int srcPitch, SDL_Surface* dst,
                    const SDL_Rect& to, const SDL_Rect* clip, uint8_t alpha, bool opaque = false);

// `src` (ARGB8888 rows, straight alpha) filling `to`, mirrored top to bottom
// when asked, turned `degrees` clockwise about the middle of `to`, resampled
// linearly and blended by its alpha times `alpha` into `dst` (ARGB8888 or
// RGB888), only inside `clip` (when given) and the surface: the picture
// SDL's software renderer draws for a turned blended copy, without its two
// temporary surfaces. False when the formats do not suit.
bool BlendTurned(const uint32_t* src, int srcWidth, int srcHeight, int srcPitch, SDL_Surface* dst,
                 const SDL_FRect& to, double degrees, bool mirrored, const SDL_Rect* clip, uint8_t alpha);

// Outlines of every collider and the last rays (Physics2D::DebugShapes):
// bodies green, static walls blue, triggers yellow, rays red.
void DrawPhysicsDebug(OverlayPainter& painter);

// The renderer installed on the current engine, or null (headless).
SdlRenderer* CurrentSdlRenderer();

// A software renderer drawing off screen at this size, installed on the
// engine (screen size set to match). `scale` pixels per point draw the same
// screen as a high-density display would. Null, with a warning, if SDL cannot.
SdlRenderer* InstallOffscreenRenderer(Engine& engine, int width, int height, int scale = 1);

// Writes the current engine's frame to a PNG; false when nothing renders.
bool SaveScreenshot(const std::string& path);

}  // namespace engine
