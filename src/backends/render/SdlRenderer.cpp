#include "backends/render/SdlRenderer.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "backends/physics/Physics2D.h"
#include "backends/render/RasterCache.h"
#include "backends/render/SpriteRaster.h"
#include "engine/ui/Camera.h"
#include "engine/ui/Image.h"
#include "engine/ui/Input.h"
#include "engine/ui/LineRenderer.h"
#include "engine/ui/ParticleBurst.h"
#include "engine/ui/Text.h"
#include "engine/ui/ViewTurn.h"

namespace engine {

namespace {

constexpr uint64_t kEvictAfterFrames = 240;  // about 4 s at 60 fps
constexpr int kMaxTextureSide = 4096;
constexpr float kOwnFillPixels = 256 * 1024;  // where the temporary would be 1 MB or more

uint8_t Byte(float v) {
    return static_cast<uint8_t>(std::lround(Clamp01(v) * 255.0f));
}
SDL_Color ToSdl(Color c) {
    return {Byte(c.r), Byte(c.g), Byte(c.b), Byte(c.a)};
}

// Sizes are rounded up into buckets so a button that swells by a few percent
// reuses one picture; the bucket is never smaller than the drawn size.
int Bucket(float pixels) {
    int p = static_cast<int>(std::ceil(std::max(1.0f, pixels)));
    int step = p <= 128 ? 8 : p <= 512 ? 16 : 64;
    return std::min(kMaxTextureSide, (p + step - 1) / step * step);
}

// Pictures are large blocks that live for a while and then all go at once
// (a window resized makes every one again at its new size). glibc raises its
// mmap threshold to the largest block freed so far, after which such blocks
// come from the heap, and the holes they leave there are never given back:
// the process kept the peak of every past size. With the threshold pinned a
// block this size or more is mapped on its own and unmapped when freed; the
// smaller ones are given back by TrimFreedMemory after an eviction.
constexpr int kOwnMappingBytes = 1 << 20;

void PinAllocatorThresholds() {
#if defined(__GLIBC__)
    static const bool pinned = [] {
        mallopt(M_MMAP_THRESHOLD, kOwnMappingBytes);
        mallopt(M_TRIM_THRESHOLD, kOwnMappingBytes);
        return true;
    }();
    (void)pinned;
#endif
}

// Hands the free pages inside the heap back to the system.
void TrimFreedMemory() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

// The pixels SDL's software triangles take for a quad: they cut its corners
// to whole pixels, towards zero, and take every pixel whose centre lies
// inside. When the cut corners still make an upright rectangle, those pixels
// are the rectangle [x0, x1) x [y0, y1); false when they do not.
bool WholePixelRectangle(const SDL_FPoint p[4], float& x0, float& y0, float& x1, float& y1) {
    float x[4], y[4];
    for (int i = 0; i < 4; ++i) {
        x[i] = std::trunc(p[i].x);
        y[i] = std::trunc(p[i].y);
    }
    const bool upright = x[0] == x[3] && x[1] == x[2] && y[0] == y[1] && y[3] == y[2];
    const bool across = x[0] == x[1] && x[3] == x[2] && y[0] == y[3] && y[1] == y[2];
    if (!upright && !across) return false;
    x0 = std::min(x[0], x[2]);
    x1 = std::max(x[0], x[2]);
    y0 = std::min(y[0], y[2]);
    y1 = std::max(y[0], y[2]);
    return true;
}

Vector2 Corner(const Vector2 c[4], float u, float v) {
    // Bilinear over a parallelogram: exact for any affine transform.
    return c[0] + (c[1] - c[0]) * u + (c[3] - c[0]) * v;
}

uint64_t PictureNumber(SDL_Texture* texture) {
    return texture ? reinterpret_cast<uintptr_t>(SDL_GetTextureUserData(texture)) : 0;
}

const Vector2 kFullUv[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};  // texture rows run top-down

}  // namespace

class SdlRenderer::Painter : public OverlayPainter {
public:
    explicit Painter(SdlRenderer& r) : m_r(r) {}
    void Line(Vector2 a, Vector2 b, Color color) override {
        Vector2 d = (b - a).Normalized();
        Vector2 n = Vector2{-d.y, d.x} * (1.5f / std::max(m_r.m_pixelsPerUnit, 1e-6f));  // three pixels wide
        Vector2 q[4] = {a - n, b - n, b + n, a + n};
        m_r.PushQuad(nullptr, q, kFullUv, color);
    }
    void Circle(Vector2 center, float radius, Color color) override {
        constexpr int kSegments = 32;
        for (int i = 0; i < kSegments; ++i) {
            float a0 = 2 * kPi * i / kSegments, a1 = 2 * kPi * (i + 1) / kSegments;
            Line(center + Vector2{std::cos(a0), std::sin(a0)} * radius,
                 center + Vector2{std::cos(a1), std::sin(a1)} * radius, color);
        }
    }

private:
    SdlRenderer& m_r;
};

SdlRenderer::SdlRenderer(std::shared_ptr<RenderDevice> device)
    : m_device(std::move(device)), m_sdl(m_device->Renderer()), m_fonts(std::make_unique<FontLibrary>()) {
    SDL_SetRenderDrawBlendMode(m_sdl, SDL_BLENDMODE_BLEND);
    SDL_RendererInfo info;
    m_texturesInMemory = m_sdl && SDL_GetRendererInfo(m_sdl, &info) == 0 && info.name &&
                         std::strcmp(info.name, "software") == 0;
    const uint32_t output = m_device->OutputFormat();
    if (m_texturesInMemory && (output == SDL_PIXELFORMAT_RGB888 || output == SDL_PIXELFORMAT_ARGB8888))
        m_opaqueFormat = output;
    PinAllocatorThresholds();
}

SdlRenderer::~SdlRenderer() {
    for (auto& [k, t] : m_sprites) SDL_DestroyTexture(t.texture);
    for (auto& [k, t] : m_texts) SDL_DestroyTexture(t.texture);
}

SdlRenderer* CurrentSdlRenderer() {
    if (!Engine::HasCurrent()) return nullptr;
    return dynamic_cast<SdlRenderer*>(Engine::Current().Renderer());
}

SdlRenderer* InstallOffscreenRenderer(Engine& engine, int width, int height, int scale) {
    std::string error;
    auto device = RenderDevice::OpenOffscreen(width * scale, height * scale, &error);
    if (!device) {
        spdlog::warn("{}", error);
        return nullptr;
    }
    auto renderer = std::make_unique<SdlRenderer>(device);
    SdlRenderer* raw = renderer.get();
    engine.SetRenderer(std::move(renderer));
    Camera::SetScreenSize(width, height);
    return raw;
}

bool SaveScreenshot(const std::string& path) {
    SdlRenderer* r = CurrentSdlRenderer();
    if (!r) {
        spdlog::warn("no renderer: cannot take the screenshot '{}'", path);
        return false;
    }
    return r->SaveScreenshot(path);
}

void SdlRenderer::Render() {
    Build();
    // A window keeps its picture until it is told it lost it (Invalidate), so
    // the same frame again need not be drawn.
    if (m_device->Window() && !m_device->Offscreen() && !m_invalid && m_list.Same(m_shown)) return;
    Raster();
    SDL_RenderPresent(m_sdl);
    std::swap(m_list, m_shown);
    m_invalid = false;
    ++m_presented;
}

void SdlRenderer::Draw() {
    Build();
    Raster();
}

void SdlRenderer::DrawList::Clear() {
    width = height = 0;
    background = {0, 0, 0, 255};
    clipped = false;
    clip = {};
    batches.clear();
    vertices.clear();
    indices.clear();
}

bool SdlRenderer::DrawList::Same(const DrawList& o) const {
    auto bytes = [](const auto& a, const auto& b) {
        return a.size() == b.size() &&
               (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(a[0])) == 0);
    };
    if (width != o.width || height != o.height || clipped != o.clipped) return false;
    if (std::memcmp(&background, &o.background, sizeof background) != 0) return false;
    if (clipped && std::memcmp(&clip, &o.clip, sizeof clip) != 0) return false;
    if (batches.size() != o.batches.size() || !bytes(vertices, o.vertices) || !bytes(indices, o.indices))
        return false;
    for (size_t i = 0; i < batches.size(); ++i) {
        const Batch &a = batches[i], &b = o.batches[i];
        if (a.picture != b.picture || a.copy != b.copy) return false;
        if (a.copy) {
            if (std::memcmp(&a.dst, &b.dst, sizeof a.dst) != 0 || a.angle != b.angle ||
                a.mirrored != b.mirrored || std::memcmp(&a.color, &b.color, sizeof a.color) != 0)
                return false;
        } else if (a.firstVertex != b.firstVertex || a.vertexCount != b.vertexCount ||
                   a.firstIndex != b.firstIndex || a.indexCount != b.indexCount) {
            return false;
        }
    }
    return true;
}

SDL_FPoint SdlRenderer::ToPixels(Vector2 w) const {
    return {m_ax + m_bx * w.x, m_ay + m_by * w.y};
}

void SdlRenderer::Build() {
    ++m_frame;
    int outW = 0, outH = 0;
    m_device->OutputSize(outW, outH);
    // A new output size makes most pictures again at their new sizes, and the
    // old sizes would only be evicted one by one as room is needed: the frame
    // is walked once first without making anything, to learn which pictures
    // it still draws, and every other one goes before the new ones are made.
    // (A window minimised to no size draws nothing: its pictures stay for the restore.)
    if ((outW != m_builtWidth || outH != m_builtHeight) && outW > 0 && outH > 0 && m_cacheBytes > 0) {
        m_probing = true;
        Walk(outW, outH);
        m_probing = false;
        EvictUndrawn();
    }
    m_builtWidth = outW;
    m_builtHeight = outH;
    Walk(outW, outH);
    if (m_frame % 60 == 0) Evict();
    m_fonts->Trim(kKeptFontSizes);
    if (m_evictedBytes > 0) {
        TrimFreedMemory();
        m_evictedBytes = 0;
    }
    m_stats.cachedTextures = m_sprites.size() + m_texts.size();
    m_stats.cachedBytes = m_cacheBytes;
    m_stats.openFonts = m_fonts->OpenFonts();
    m_lastDrawnBytes = m_stats.drawnBytes;
}

void SdlRenderer::Walk(int outW, int outH) {
    ++m_walks;
    m_stats = {};
    m_list.Clear();
    m_batchTexture = nullptr;
    m_batchVertex = m_batchIndex = 0;
    m_list.width = outW;
    m_list.height = outH;
    Camera* camera = Camera::Main();
    Color bg = camera ? camera->background : Color::Black();
    m_list.background = {Byte(bg.r), Byte(bg.g), Byte(bg.b), 255};
    if (camera && outW > 0 && outH > 0 && Engine::HasCurrent()) {
        // The camera works in screen pixels (y up); the output may be larger
        // (high-density displays), so scale into it.
        Vector2 screen = Camera::ScreenSize();
        float sx = outW / screen.x, sy = outH / screen.y;
        // The camera learns the window's new size from its resize event; the
        // output can take the new size a moment before (SDL resizes it as it
        // reads the window system's events). A frame drawn for the old size
        // into the new output stretches every picture by their ratio (a
        // background 1920x3392 and a board 1856 pixels wide, 40 MB drawn in
        // one frame, for a 1920x1080 window): the camera takes the output's
        // size in points for this frame instead, at the density of the last
        // frame that agreed (and the size it heard of again after it).
        struct ScreenForFrame {
            Vector2 heard{};
            bool lent = false;
            ~ScreenForFrame() {
                if (lent) Camera::SetScreenSize(static_cast<int>(heard.x), static_cast<int>(heard.y));
            }
        } lend;
        if (std::abs(sx - sy) > 0.02f * std::max(sx, sy)) {
            lend.heard = screen;
            lend.lent = true;
            Camera::SetScreenSize(static_cast<int>(std::lround(outW / m_density)),
                                  static_cast<int>(std::lround(outH / m_density)));
            screen = Camera::ScreenSize();
            sx = outW / screen.x;
            sy = outH / screen.y;
        } else {
            m_density = (sx + sy) / 2;
        }
        Vector3 origin = camera->WorldToScreenPoint({0, 0, 0});
        float ppu = camera->PixelsPerUnit();
        m_bx = ppu * sx;
        m_ax = origin.x * sx;
        m_by = -ppu * sy;
        m_ay = outH - origin.y * sy;
        m_pixelsPerUnit = ppu * sx;
        float vp[4];
        camera->Viewport(vp);
        SDL_Rect clip{static_cast<int>(std::floor(vp[0] * sx)),
                      static_cast<int>(std::floor(outH - (vp[1] + vp[3]) * sy)),
                      static_cast<int>(std::ceil(vp[2] * sx)), static_cast<int>(std::ceil(vp[3] * sy))};
        m_list.clipped = true;
        m_list.clip = clip;
        m_cover = nullptr;
        for (Object* root : Engine::Current().Roots()) FindCover(root);
        m_beneathCover = m_cover != nullptr;
        for (Object* root : Engine::Current().Roots()) DrawObject(root);
        m_beneathCover = false;
        Painter painter(*this);
        if (Physics2D::DebugDraw()) DrawPhysicsDebug(painter);
        if (debugOverlay) debugOverlay(painter);
        Flush();
    }
}

void SdlRenderer::Raster() {
    const DrawList& l = m_list;
    SDL_RenderSetClipRect(m_sdl, nullptr);
    SDL_SetRenderDrawColor(m_sdl, l.background.r, l.background.g, l.background.b, 255);
    SDL_RenderClear(m_sdl);
    if (l.clipped) SDL_RenderSetClipRect(m_sdl, &l.clip);
    for (const Batch& b : l.batches) {
        if (!b.copy) {
            // Vertices may fade an opaque picture too: geometry always blends.
            SDL_BlendMode mode = SDL_BLENDMODE_BLEND;
            if (b.texture && SDL_GetTextureBlendMode(b.texture, &mode) == 0 && mode == SDL_BLENDMODE_NONE)
                SDL_SetTextureBlendMode(b.texture, SDL_BLENDMODE_BLEND);
            SDL_RenderGeometry(m_sdl, b.texture, l.vertices.data() + b.firstVertex, b.vertexCount,
                               l.indices.data() + b.firstIndex, b.indexCount);
            if (mode == SDL_BLENDMODE_NONE) SDL_SetTextureBlendMode(b.texture, SDL_BLENDMODE_NONE);
            continue;
        }
        if (!b.texture) {
            if (b.dst.w >= 1 && b.dst.h >= 1) {
                SDL_SetRenderDrawColor(m_sdl, b.color.r, b.color.g, b.color.b, b.color.a);
                SDL_RenderFillRectF(m_sdl, &b.dst);
            }
            continue;
        }
        if (CopyInPlace(b)) continue;
        // A tint changes the texture's blit set-up, which SDL then rebuilds, so
        // untinted pictures (most of them) leave it alone.
        SDL_Color c = b.color;
        bool tinted = c.r != 255 || c.g != 255 || c.b != 255 || c.a != 255;
        SDL_BlendMode blend = SDL_BLENDMODE_BLEND;
        if (tinted) {
            SDL_SetTextureColorMod(b.texture, c.r, c.g, c.b);
            SDL_SetTextureAlphaMod(b.texture, c.a);
            // An opaque picture copied unblended still fades with its tint.
            SDL_GetTextureBlendMode(b.texture, &blend);
            if (blend == SDL_BLENDMODE_NONE) SDL_SetTextureBlendMode(b.texture, SDL_BLENDMODE_BLEND);
        }
        if (!b.mirrored && std::fabs(b.angle) < 1e-3)
            SDL_RenderCopyF(m_sdl, b.texture, nullptr, &b.dst);  // upright: no rotation pass
        else
            SDL_RenderCopyExF(m_sdl, b.texture, nullptr, &b.dst, b.angle, nullptr,
                              b.mirrored ? SDL_FLIP_VERTICAL : SDL_FLIP_NONE);
        if (tinted) {
            SDL_SetTextureColorMod(b.texture, 255, 255, 255);
            SDL_SetTextureAlphaMod(b.texture, 255);
            if (blend == SDL_BLENDMODE_NONE) SDL_SetTextureBlendMode(b.texture, SDL_BLENDMODE_NONE);
        }
    }
    if (l.clipped) SDL_RenderSetClipRect(m_sdl, nullptr);
}

bool SdlRenderer::CopyInPlace(const Batch& b) {
    // SDL's software renderer stretches a blended picture into a temporary
    // surface the size of where it lands and blends that in (for the board
    // at 1400x1900, 6 MB made and freed every frame, at the moment memory
    // peaks), and a turned one in two passes, stretched into one surface and
    // turned into another (the winner's rays: about 4 MB a frame). A picture
    // drawn into memory (DrawnTexture) is resampled and blended here instead,
    // straight into the output, in one pass; so is an opaque upright one
    // copied unblended (SDL would stretch that without a temporary, but
    // resample it otherwise, and a picture must look the same whichever way
    // it is copied). A colour tint, an upright copy at the picture's own
    // size, and a small turned one (the pieces) are left to SDL.
    if (!m_texturesInMemory || b.color.r != 255 || b.color.g != 255 || b.color.b != 255) return false;
    const bool turned = b.mirrored || std::fabs(b.angle) >= 1e-3;
    if (turned && b.dst.w * b.dst.h < kOwnFillPixels) return false;
    SDL_BlendMode mode = SDL_BLENDMODE_NONE;
    uint32_t format = 0;
    int access = 0, w = 0, h = 0;
    if (SDL_GetTextureBlendMode(b.texture, &mode) != 0 ||
        SDL_QueryTexture(b.texture, &format, &access, &w, &h) != 0 || access != SDL_TEXTUREACCESS_STREAMING)
        return false;
    const bool opaque = !turned && mode == SDL_BLENDMODE_NONE && format == m_opaqueFormat;
    if (!opaque && (mode != SDL_BLENDMODE_BLEND || format != SDL_PIXELFORMAT_ARGB8888)) return false;
    // Where SDL would put an upright copy: it truncates the rectangle to whole pixels.
    const SDL_Rect to{static_cast<int>(b.dst.x), static_cast<int>(b.dst.y), static_cast<int>(b.dst.w),
                      static_cast<int>(b.dst.h)};
    if (!turned && to.w == w && to.h == h) return false;
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_RenderFlush(m_sdl) != 0 || SDL_LockTexture(b.texture, nullptr, &pixels, &pitch) != 0)
        return false;
    SDL_Surface* target = m_device->SoftwareTarget();
    const auto* picture = static_cast<const uint32_t*>(pixels);
    const SDL_Rect* clip = m_list.clipped ? &m_list.clip : nullptr;
    const bool done =
        target &&
        (turned ? BlendTurned(picture, w, h, pitch, target, b.dst, b.angle, b.mirrored, clip, b.color.a)
                : BlendStretched(picture, w, h, pitch, target, to, clip, b.color.a, opaque));
    SDL_UnlockTexture(b.texture);
    return done;
}

void SdlRenderer::FindCover(Object* o) {
    if (!o->ActiveSelf() || o->IsDestroying()) return;
    for (auto& c : o->Components()) {
        const Component* comp = c.get();
        if (!comp->Enabled() || comp->IsDestroying()) continue;
        if (auto* image = dynamic_cast<const Image*>(comp); image && Covers(*image)) m_cover = comp;
    }
    for (Object* child : o->Children()) FindCover(child);
}

bool SdlRenderer::Covers(const Image& img) const {
    // An opaque plain rectangle over all the frame shows (a full-screen
    // advert's backdrop): what is drawn before it is hidden, and a frame
    // under it need not make its pictures (at a large window the board, the
    // winner pop-up and the background beneath an advert were 17 MB).
    if (img.sprite || ToSdl(img.color).a != 255) return false;
    if (img.fillMethod != FillMethod::None && img.fillAmount < 1) return false;
    const Affine2D m = img.GetObject().LocalToWorld();
    const float x0 = -img.pivot.x * img.size.x, y0 = -img.pivot.y * img.size.y;
    const SDL_FPoint p[4] = {ToPixels(m.Apply({x0, y0})), ToPixels(m.Apply({x0 + img.size.x, y0})),
                             ToPixels(m.Apply({x0 + img.size.x, y0 + img.size.y})),
                             ToPixels(m.Apply({x0, y0 + img.size.y}))};
    float left = 0, top = 0, right = 0, bottom = 0;
    if (!WholePixelRectangle(p, left, top, right, bottom)) return false;
    const SDL_Rect shown = m_list.clipped ? m_list.clip : SDL_Rect{0, 0, m_list.width, m_list.height};
    return left <= static_cast<float>(shown.x) && top <= static_cast<float>(shown.y) &&
           right >= static_cast<float>(shown.x + shown.w) && bottom >= static_cast<float>(shown.y + shown.h);
}

void SdlRenderer::DrawObject(Object* o) {
    if (!o->ActiveSelf() || o->IsDestroying()) return;
    // A half turn for the eye: the subtree's world points are mapped through it on their way to pixels.
    const ViewTurn* turn = o->GetComponent<ViewTurn>();
    if (turn && !turn->Enabled()) turn = nullptr;
    const float ax = m_ax, bx = m_bx, ay = m_ay, by = m_by;
    auto fold = [this](Vector2 centre) {
        m_ax += 2 * m_bx * centre.x;
        m_bx = -m_bx;
        m_ay += 2 * m_by * centre.y;
        m_by = -m_by;
    };
    if (turn) {
        fold(turn->Centre());
        if (turn->keepUpright) fold(o->Position().XY());
    }
    for (auto& c : o->Components()) {
        Component* comp = c.get();
        if (!comp->Enabled() || comp->IsDestroying()) continue;
        if (m_beneathCover) {
            if (comp != m_cover) continue;  // hidden: not drawn, nor its picture made
            m_beneathCover = false;
        }
        if (auto* image = dynamic_cast<const Image*>(comp))
            DrawImage(*image);
        else if (auto* text = dynamic_cast<const Text*>(comp))
            DrawText(*text);
        else if (auto* line = dynamic_cast<const LineRenderer*>(comp))
            DrawLine(*line);
        else if (auto* burst = dynamic_cast<const ParticleBurst*>(comp))
            DrawParticles(*burst);
    }
    for (Object* child : o->Children()) DrawObject(child);
    m_ax = ax;
    m_bx = bx;
    m_ay = ay;
    m_by = by;
}

// --- Geometry batching -------------------------------------------------------

void SdlRenderer::Push(SDL_Texture* texture, const SDL_Vertex* v, int count, const int* indices,
                       int indexCount) {
    std::vector<SDL_Vertex>& vertices = m_list.vertices;
    if (texture != m_batchTexture || vertices.size() - m_batchVertex > 60000) Flush();
    m_batchTexture = texture;
    int base = static_cast<int>(vertices.size() - m_batchVertex);
    vertices.insert(vertices.end(), v, v + count);
    for (int i = 0; i < indexCount; ++i) m_list.indices.push_back(base + indices[i]);
}

void SdlRenderer::PushQuad(SDL_Texture* texture, const Vector2 world[4], const Vector2 uv[4], Color color) {
    SDL_Color c = ToSdl(color);
    if (c.a == 0) return;
    SDL_Vertex v[4];
    for (int i = 0; i < 4; ++i) v[i] = {ToPixels(world[i]), c, {uv[i].x, uv[i].y}};
    if (texture && m_device->Software() && uv == kFullUv && CopyRectangle(texture, v)) return;
    if (!texture && m_device->Software() && FillRectangle(v)) return;
    static const int kIdx[6] = {0, 1, 2, 0, 2, 3};
    Push(texture, v, 4, kIdx, 6);
    ++m_stats.quads;
}

bool SdlRenderer::CopyRectangle(SDL_Texture* texture, const SDL_Vertex v[4]) {
    // SDL's software triangle filler is several times slower than its rotated
    // copy, so a whole picture on a true rectangle (any turn, any scale, no
    // shear) goes through SDL_RenderCopyEx there. The pixels are the same
    // picture; only the resampling differs by a fraction of a pixel.
    SDL_FPoint p0 = v[0].position, p1 = v[1].position, p2 = v[2].position, p3 = v[3].position;
    float e1x = p1.x - p0.x, e1y = p1.y - p0.y, e3x = p3.x - p0.x, e3y = p3.y - p0.y;
    float w = std::sqrt(e1x * e1x + e1y * e1y), h = std::sqrt(e3x * e3x + e3y * e3y);
    if (w < 1e-3f || h < 1e-3f || std::fabs(e1x * e3x + e1y * e3y) > 1e-3f * w * h) return false;
    Flush();
    float cx = (p0.x + p2.x) * 0.5f, cy = (p0.y + p2.y) * 0.5f;
    SDL_FRect dst{cx - w * 0.5f, cy - h * 0.5f, w, h};
    // y runs down in pixels: an unmirrored picture has its top edge (e3) pointing up.
    bool mirrored = e1x * e3y - e1y * e3x > 0;
    Batch b;
    b.texture = texture;
    b.picture = PictureNumber(texture);
    b.copy = true;
    b.dst = dst;
    b.angle = std::atan2(e1y, e1x) * kRad2Deg;
    b.mirrored = mirrored;
    b.color = v[0].color;
    m_list.batches.push_back(b);
    ++m_stats.drawCalls;
    ++m_stats.quads;
    return true;
}

bool SdlRenderer::FillRectangle(const SDL_Vertex v[4]) {
    // A plain rectangle filled through SDL's software triangle filler, blended,
    // is drawn into a temporary surface the size of each triangle's bounds and
    // blended in from there: a pop-up's dim over the whole window took 8 MB
    // at 1400x1900, every frame it showed. SDL fills an upright rectangle in
    // place.
    if (!m_ownFills) return false;
    // Filled in place as the whole-pixel rectangle SDL's triangles would take,
    // it takes the same pixels wherever the edges lay (an edge inside a pixel
    // is the side of a letterboxed window). SDL's own fill of a float
    // rectangle cuts its width apart from its corner, which can lose a column.
    const SDL_FPoint p[4] = {v[0].position, v[1].position, v[2].position, v[3].position};
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    if (!WholePixelRectangle(p, x0, y0, x1, y1)) return false;
    // Only large ones: a small rectangle's temporary costs little.
    if ((x1 - x0) * (y1 - y0) < kOwnFillPixels) return false;
    Flush();
    Batch b;
    b.copy = true;  // no texture: a fill
    b.dst = {x0, y0, x1 - x0, y1 - y0};
    b.color = v[0].color;
    m_list.batches.push_back(b);
    ++m_stats.drawCalls;
    ++m_stats.quads;
    return true;
}

void SdlRenderer::Flush() {
    // Closes the open geometry run as one batch.
    if (m_list.indices.size() > m_batchIndex) {
        Batch b;
        b.texture = m_batchTexture;
        b.picture = PictureNumber(m_batchTexture);
        b.firstVertex = static_cast<int>(m_batchVertex);
        b.vertexCount = static_cast<int>(m_list.vertices.size() - m_batchVertex);
        b.firstIndex = static_cast<int>(m_batchIndex);
        b.indexCount = static_cast<int>(m_list.indices.size() - m_batchIndex);
        m_list.batches.push_back(b);
        ++m_stats.drawCalls;
    } else {
        m_list.vertices.resize(m_batchVertex);  // vertices with no triangle draw nothing
    }
    m_batchVertex = m_list.vertices.size();
    m_batchIndex = m_list.indices.size();
    m_batchTexture = nullptr;
}

// --- Textures ----------------------------------------------------------------

namespace {

// Straight RGBA8 rows to ARGB8888 where they are: a second buffer the size
// of the picture (kept or not) would be another full-window copy at the
// moment memory peaks.
void RgbaToArgb(void* rgba, int width, int height, int pitch) {
    auto* rows = static_cast<uint8_t*>(rgba);
    for (int y = 0; y < height; ++y) {
        uint8_t* p = rows + static_cast<size_t>(y) * static_cast<size_t>(pitch);
        for (int x = 0; x < width; ++x, p += 4) {
#if SDL_BYTEORDER == SDL_LIL_ENDIAN
            std::swap(p[0], p[2]);  // R G B A -> B G R A
#else
            uint8_t a = p[3];  // R G B A -> A R G B
            p[3] = p[2];
            p[2] = p[1];
            p[1] = p[0];
            p[0] = a;
#endif
        }
    }
}

// Source positions for each output pixel along one axis: the two source
// pixels either side of the output pixel's centre and the weight of the
// second (0..256), edges held at the first and last pixel.
struct Tap {
    int first, second, weight;
};
void Taps(int srcSize, int dstSize, int from, int to, std::vector<Tap>& taps) {
    taps.clear();
    for (int i = from; i < to; ++i) {
        // (i + 0.5) * src / dst - 0.5, in 1/256ths
        const int64_t pos =
            ((2 * static_cast<int64_t>(i) + 1) * srcSize * 256) / (2 * static_cast<int64_t>(dstSize)) - 128;
        if (pos <= 0) {
            taps.push_back({0, 0, 0});
        } else if (pos >= static_cast<int64_t>(srcSize - 1) * 256) {
            taps.push_back({srcSize - 1, srcSize - 1, 0});
        } else {
            const int at = static_cast<int>(pos >> 8);
            taps.push_back({at, at + 1, static_cast<int>(pos & 255)});
        }
    }
}

// a + (b - a) * w / 256 in each of the four bytes (w 0..256).
inline uint32_t Mix(uint32_t a, uint32_t b, uint32_t w) {
    const uint32_t rb = (((a & 0x00ff00ffu) * (256 - w) + (b & 0x00ff00ffu) * w) >> 8) & 0x00ff00ffu;
    const uint32_t ag = (((a >> 8) & 0x00ff00ffu) * (256 - w) + ((b >> 8) & 0x00ff00ffu) * w) & 0xff00ff00u;
    return rb | ag;
}

// `s` (straight alpha) over `out`, its alpha times `alpha` (0..255).
inline void BlendOver(uint32_t& out, uint32_t s, uint32_t alpha) {
    uint32_t a = s >> 24;
    if (alpha != 255) {
        a = (a * alpha + 127) / 255;
    } else if (a == 255) {
        out = s;
        return;
    }
    if (a == 0) return;
    // The destination's alpha becomes a + d * (1 - a), as the colours do with 255 for a source.
    out = Mix(out, s | 0xff000000u, a + (a >> 7));
}

}  // namespace

bool BlendStretched(const uint32_t* src, int srcWidth, int srcHeight, int srcPitch, SDL_Surface* dst,
                    const SDL_Rect& to, const SDL_Rect* clip, uint8_t alpha, bool opaque) {
    if (!src || !dst || srcWidth <= 0 || srcHeight <= 0 || to.w <= 0 || to.h <= 0) return false;
    const uint32_t format = dst->format->format;
    if (format != SDL_PIXELFORMAT_ARGB8888 && format != SDL_PIXELFORMAT_RGB888) return false;
    SDL_Rect area{0, 0, dst->w, dst->h}, visible;
    if (clip && !SDL_IntersectRect(&area, clip, &area)) return true;
    if (!SDL_IntersectRect(&area, &to, &visible) || alpha == 0) return true;
    if (SDL_MUSTLOCK(dst) && SDL_LockSurface(dst) != 0) return false;
    thread_local std::vector<Tap> columns, rows;
    thread_local std::vector<uint32_t> upper, lower;  // source rows resampled across
    Taps(srcWidth, to.w, visible.x - to.x, visible.x + visible.w - to.x, columns);
    Taps(srcHeight, to.h, visible.y - to.y, visible.y + visible.h - to.y, rows);
    upper.resize(static_cast<size_t>(visible.w));
    lower.resize(static_cast<size_t>(visible.w));
    int upperRow = -1, lowerRow = -1;
    auto across = [&](int row, std::vector<uint32_t>& into) {
        const auto* in = reinterpret_cast<const uint32_t*>(reinterpret_cast<const uint8_t*>(src) +
                                                           static_cast<size_t>(row) * srcPitch);
        for (size_t x = 0; x < into.size(); ++x) {
            const Tap& c = columns[x];
            into[x] = Mix(in[c.first], in[c.second], static_cast<uint32_t>(c.weight));
        }
    };
    const uint32_t solid = opaque ? 0xff000000u : 0;
    for (int y = 0; y < visible.h; ++y) {
        // Straight (not premultiplied) channels resampled, across then down,
        // then blended by their alpha: as SDL's linear stretch and blend do.
        // An enlarged picture reuses each row resampled across.
        const Tap& r = rows[static_cast<size_t>(y)];
        if (r.first != upperRow) {
            if (r.first == lowerRow) {
                std::swap(upper, lower);
                std::swap(upperRow, lowerRow);
            } else {
                across(r.first, upper);
                upperRow = r.first;
            }
        }
        if (r.second != lowerRow && r.second != upperRow) {
            across(r.second, lower);
            lowerRow = r.second;
        }
        const std::vector<uint32_t>& second = r.second == upperRow ? upper : lower;
        auto* out = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(dst->pixels) +
                                                static_cast<size_t>(visible.y + y) * dst->pitch) +
                    visible.x;
        const uint32_t down = static_cast<uint32_t>(r.weight);
        for (int x = 0; x < visible.w; ++x) {
            BlendOver(out[x],
                      Mix(upper[static_cast<size_t>(x)], second[static_cast<size_t>(x)], down) | solid,
                      alpha);
        }
    }
    if (SDL_MUSTLOCK(dst)) SDL_UnlockSurface(dst);
    return true;
}

bool BlendTurned(const uint32_t* src, int srcWidth, int srcHeight, int srcPitch, SDL_Surface* dst,
                 const SDL_FRect& to, double degrees, bool mirrored, const SDL_Rect* clip, uint8_t alpha) {
    if (!src || !dst || srcWidth <= 0 || srcHeight <= 0 || !(to.w > 0) || !(to.h > 0)) return false;
    if (dst->format->format != SDL_PIXELFORMAT_ARGB8888 && dst->format->format != SDL_PIXELFORMAT_RGB888)
        return false;
    if (alpha == 0) return true;
    // The picture fills `to`, is mirrored top to bottom, then turned clockwise
    // (y runs down) about the middle of `to`. Each output pixel's centre is
    // taken back into the picture and sampled between its four nearest pixels.
    const double turn = degrees * (static_cast<double>(kPi) / 180.0), c = std::cos(turn), s = std::sin(turn);
    const double cx = to.x + to.w * 0.5, cy = to.y + to.h * 0.5;
    const double hw = to.w * 0.5, hh = to.h * 0.5;
    const double ex = std::fabs(hw * c) + std::fabs(hh * s), ey = std::fabs(hw * s) + std::fabs(hh * c);
    SDL_Rect area{0, 0, dst->w, dst->h}, visible;
    if (clip && !SDL_IntersectRect(&area, clip, &area)) return true;
    const int left = static_cast<int>(std::floor(cx - ex)), top = static_cast<int>(std::floor(cy - ey));
    const SDL_Rect bounds{left, top, static_cast<int>(std::ceil(cx + ex)) - left,
                          static_cast<int>(std::ceil(cy + ey)) - top};
    if (!SDL_IntersectRect(&area, &bounds, &visible)) return true;
    if (SDL_MUSTLOCK(dst) && SDL_LockSurface(dst) != 0) return false;
    // Picture pixels per output pixel, and the picture's rows flipped when mirrored.
    const double kx = srcWidth / static_cast<double>(to.w), ky = srcHeight / static_cast<double>(to.h);
    const double flip = mirrored ? -1.0 : 1.0;
    // Positions in 1/65536ths of a picture pixel, stepped along each row.
    constexpr double kOne = 65536.0;
    const auto dux = static_cast<int64_t>(std::llround(c * kx * kOne));
    const auto dvx = static_cast<int64_t>(std::llround(-s * ky * flip * kOne));
    const int64_t maxU =
        static_cast<int64_t>(srcWidth) * 65536 - 32768;  // the right edge, half a pixel past the last centre
    const int64_t maxV = static_cast<int64_t>(srcHeight) * 65536 - 32768;
    for (int y = visible.y; y < visible.y + visible.h; ++y) {
        const double px = visible.x + 0.5 - cx, py = y + 0.5 - cy;
        const double u = (px * c + py * s + hw) * kx - 0.5;
        const double v = ((-px * s + py * c) * flip + hh) * ky - 0.5;
        int64_t fu = std::llround(u * kOne), fv = std::llround(v * kOne);
        auto* out = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(dst->pixels) +
                                                static_cast<size_t>(y) * dst->pitch);
        for (int x = visible.x; x < visible.x + visible.w; ++x, fu += dux, fv += dvx) {
            if (fu < -32768 || fv < -32768 || fu >= maxU || fv >= maxV) continue;
            // The four pixels around the sample, held at the picture's edges.
            const int64_t cu = std::max<int64_t>(fu, 0), cv = std::max<int64_t>(fv, 0);
            const int u0 = static_cast<int>(cu >> 16), v0 = static_cast<int>(cv >> 16);
            const int u1 = std::min(u0 + 1, srcWidth - 1), v1 = std::min(v0 + 1, srcHeight - 1);
            const auto wu = static_cast<uint32_t>((cu >> 8) & 255),
                       wv = static_cast<uint32_t>((cv >> 8) & 255);
            const auto* r0 = reinterpret_cast<const uint32_t*>(reinterpret_cast<const uint8_t*>(src) +
                                                               static_cast<size_t>(v0) * srcPitch);
            const auto* r1 = reinterpret_cast<const uint32_t*>(reinterpret_cast<const uint8_t*>(src) +
                                                               static_cast<size_t>(v1) * srcPitch);
            BlendOver(out[x], Mix(Mix(r0[u0], r0[u1], wu), Mix(r1[u0], r1[u1], wu), wv), alpha);
        }
    }
    if (SDL_MUSTLOCK(dst)) SDL_UnlockSurface(dst);
    return true;
}

SDL_Texture* SdlRenderer::MakeTexture(void* rgba, int width, int height, int pitch) {
    // ARGB8888 is what SDL's renderers draw into, so blits need no conversion
    // (the software renderer's converting blitters are several times slower).
    SDL_Texture* t =
        SDL_CreateTexture(m_sdl, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, width, height);
    if (!t) {
        spdlog::warn("cannot make a {}x{} texture: {}", width, height, SDL_GetError());
        return nullptr;
    }
    RgbaToArgb(rgba, width, height, pitch);
    SDL_UpdateTexture(t, nullptr, rgba, pitch);
    ReadyTexture(t);
    return t;
}

SDL_Texture* SdlRenderer::DrawnTexture(const Sprite& sprite, int width, int height, bool& tried) {
    // The software renderer's texture is an SDL surface in memory, its rows
    // open while locked: the picture goes straight there, not through a
    // buffer of its own and a copy (a full-window background is 10 MB at
    // 1400x1900, twice that for a moment). Other renderers keep a streaming
    // texture's pixels beside the texture for good, so they upload instead.
    //
    // SDL stretches a blended picture through a temporary surface the size of
    // where it lands (8 MB for that background, every frame); an opaque one
    // in the output's format, copied without blending, it stretches straight
    // into the output. An SVG whose picture came out opaque is made so from
    // then on (checked again each time: another size could show an edge).
    tried = false;
    if (!m_texturesInMemory) return nullptr;
    const bool opaque = m_opaqueFormat != 0 && m_opaqueAssets.count(sprite.asset) > 0;
    SDL_Texture* t =
        SDL_CreateTexture(m_sdl, opaque ? m_opaqueFormat : static_cast<uint32_t>(SDL_PIXELFORMAT_ARGB8888),
                          SDL_TEXTUREACCESS_STREAMING, width, height);
    if (!t) return nullptr;
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(t, nullptr, &pixels, &pitch) != 0 || pitch != width * 4) {
        if (pixels) SDL_UnlockTexture(t);
        SDL_DestroyTexture(t);
        return nullptr;
    }
    tried = true;
    auto* rgba = static_cast<uint8_t*>(pixels);
    const bool ok = RasterCache::Default().Rasterize(sprite, width, height, rgba);
    bool allOpaque = ok;
    if (ok) {
        const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
        for (size_t i = 0; i < count && allOpaque; ++i) allOpaque = rgba[i * 4 + 3] == 255;
        RgbaToArgb(pixels, width, height, pitch);
    }
    SDL_UnlockTexture(t);
    if (!ok) {
        SDL_DestroyTexture(t);
        return nullptr;
    }
    if (opaque && !allOpaque) {
        // Not opaque at this size after all: made again as a blended picture.
        m_opaqueAssets.erase(sprite.asset);
        SDL_DestroyTexture(t);
        return DrawnTexture(sprite, width, height, tried);
    }
    if (allOpaque && m_opaqueFormat != 0) m_opaqueAssets.insert(sprite.asset);
    ReadyTexture(t);
    if (opaque) SDL_SetTextureBlendMode(t, SDL_BLENDMODE_NONE);
    return t;
}

void SdlRenderer::ReadyTexture(SDL_Texture* t) {
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
    ++m_stats.texturesMade;
    // Pictures are told apart by this number, never by address: a new texture
    // may be given a freed one's.
    SDL_SetTextureUserData(t, reinterpret_cast<void*>(static_cast<uintptr_t>(++m_pictures)));
}

void SdlRenderer::Touch(CachedTexture& entry) {
    if (entry.lastFrame == m_frame && entry.lastWalk == m_walks) return;
    entry.lastFrame = m_frame;
    entry.lastWalk = m_walks;
    m_stats.drawnBytes += entry.bytes;
}

SDL_Texture* SdlRenderer::SpriteTexture(const SpritePtr& sprite, float pixelWidth, float pixelHeight) {
    // Run-time pixels are uploaded as they are and scaled by SDL; SVGs are
    // drawn afresh at the bucket of the size they appear at.
    bool vector = !sprite->asset.empty();
    int w = vector ? Bucket(pixelWidth) : sprite->pixelWidth;
    int h = vector ? Bucket(pixelHeight) : sprite->pixelHeight;
    if (w <= 0 || h <= 0) return nullptr;
    auto key = std::make_tuple(sprite.get(), sprite->version, w, h);
    auto it = m_sprites.find(key);
    if (it == m_sprites.end() && m_probing) return nullptr;
    if (it == m_sprites.end()) {
        CachedTexture entry;
        entry.keepAlive = sprite;
        entry.width = w;
        entry.height = h;
        // Room is made before the picture is drawn, not after: drawing a large
        // SVG briefly takes several times its size (librsvg's layers), and
        // that should not come on top of a cache already at its budget.
        const size_t need = static_cast<size_t>(w) * static_cast<size_t>(h) * 4;
        if (m_cacheBytes + need > CacheLimit()) TrimToBudget(need);
        std::vector<uint8_t> rgba;
        bool tried = false;
        if (vector) {
            entry.texture = DrawnTexture(*sprite, w, h, tried);
            if (!tried && RasterCache::Default().Rasterize(*sprite, w, h, rgba))
                entry.texture = MakeTexture(rgba.data(), w, h, w * 4);
        } else if (sprite->pixels.size() >= static_cast<size_t>(w) * h * 4) {
            rgba.assign(sprite->pixels.begin(), sprite->pixels.begin() + static_cast<ptrdiff_t>(w) * h * 4);
            entry.texture = MakeTexture(rgba.data(), w, h, w * 4);
        }
        it = m_sprites.emplace(key, std::move(entry)).first;  // a failure is cached too: no retry each frame
        it->second.lastFrame = m_frame;
        it->second.lastWalk = m_walks;
        Admit(it->second);
        m_stats.drawnBytes += it->second.bytes;
    }
    Touch(it->second);
    return it->second.texture;
}

void SdlRenderer::Admit(CachedTexture& entry) {
    entry.bytes =
        entry.texture ? static_cast<size_t>(entry.width) * static_cast<size_t>(entry.height) * 4 : 0;
    m_cacheBytes += entry.bytes;
    if (m_cacheBytes > CacheLimit()) TrimToBudget();
}

size_t SdlRenderer::CacheLimit() const {
    // A frame that alone draws more than the budget (a large high-density
    // window) keeps what it draws, with a quarter to spare: evicting a picture
    // the next frame needs would only have it drawn again, and each picture
    // drawn again would send the next one, down the whole frame.
    return std::max(m_cacheBudget, m_lastDrawnBytes + m_lastDrawnBytes / 4);
}

void SdlRenderer::TrimToBudget(size_t incoming) {
    // Oldest first; what this frame has drawn stays (it may be in the batch
    // not yet flushed), even if that alone is over the budget.
    struct Candidate {
        uint64_t lastFrame;
        bool text;
        std::map<std::tuple<const Sprite*, uint64_t, int, int>, CachedTexture>::iterator sprite;
        std::map<std::string, CachedTexture>::iterator textEntry;
    };
    std::vector<Candidate> old;
    for (auto it = m_sprites.begin(); it != m_sprites.end(); ++it)
        if (it->second.lastFrame < m_frame) old.push_back({it->second.lastFrame, false, it, m_texts.end()});
    for (auto it = m_texts.begin(); it != m_texts.end(); ++it)
        if (it->second.lastFrame < m_frame) old.push_back({it->second.lastFrame, true, m_sprites.end(), it});
    std::sort(old.begin(), old.end(),
              [](const Candidate& a, const Candidate& b) { return a.lastFrame < b.lastFrame; });
    for (const Candidate& c : old) {
        if (m_cacheBytes + incoming <= CacheLimit()) break;
        CachedTexture& entry = c.text ? c.textEntry->second : c.sprite->second;
        if (entry.texture) SDL_DestroyTexture(entry.texture);
        m_cacheBytes -= entry.bytes;
        m_evictedBytes += entry.bytes;
        if (c.text)
            m_texts.erase(c.textEntry);
        else
            m_sprites.erase(c.sprite);
    }
}

void SdlRenderer::SetPictureCacheBudget(size_t bytes) {
    m_cacheBudget = bytes;
    TrimToBudget();
    m_stats.cachedTextures = m_sprites.size() + m_texts.size();
    m_stats.cachedBytes = m_cacheBytes;
}

void SdlRenderer::EvictIf(const std::function<bool(const CachedTexture&)>& stale) {
    auto sweep = [&](auto& cache) {
        for (auto it = cache.begin(); it != cache.end();) {
            if (stale(it->second)) {
                if (it->second.texture) SDL_DestroyTexture(it->second.texture);
                m_cacheBytes -= it->second.bytes;
                m_evictedBytes += it->second.bytes;
                it = cache.erase(it);
            } else {
                ++it;
            }
        }
    };
    sweep(m_sprites);
    sweep(m_texts);
}

void SdlRenderer::Evict() {
    EvictIf([this](const CachedTexture& t) { return m_frame - t.lastFrame > kEvictAfterFrames; });
}

void SdlRenderer::EvictUndrawn() {
    EvictIf([this](const CachedTexture& t) { return t.lastFrame != m_frame; });
}

// --- Images ------------------------------------------------------------------

void SdlRenderer::DrawImage(const Image& img) {
    if (img.color.a <= 0) return;
    if (img.fillMethod != FillMethod::None && img.fillAmount <= 0) return;
    Vector2 size = img.size, pivotShift;
    if (img.preserveAspect && img.sprite) {
        float iw, ih;
        if (SpriteIntrinsicSize(*img.sprite, iw, ih) && iw > 0 && ih > 0) {
            // Fit inside the rect, centred in it.
            float s = std::min(size.x / iw, size.y / ih);
            Vector2 fitted{iw * s, ih * s};
            pivotShift = Vector2{(size.x - fitted.x) * (0.5f - img.pivot.x),
                                 (size.y - fitted.y) * (0.5f - img.pivot.y)};
            size = fitted;
        }
    }
    Affine2D m = img.GetObject().LocalToWorld();
    float x0 = -img.pivot.x * size.x + pivotShift.x, y0 = -img.pivot.y * size.y + pivotShift.y;
    Vector2 c[4] = {m.Apply({x0, y0}), m.Apply({x0 + size.x, y0}), m.Apply({x0 + size.x, y0 + size.y}),
                    m.Apply({x0, y0 + size.y})};

    SDL_Texture* tex = nullptr;
    if (img.sprite) {
        float pw = Vector2::Distance(c[0], c[1]) * m_pixelsPerUnit;
        float ph = Vector2::Distance(c[0], c[3]) * m_pixelsPerUnit;
        if (pw < 0.5f || ph < 0.5f) return;
        const float density = std::clamp(img.pictureDensity, 1.0f / 16, 1.0f);
        tex = SpriteTexture(img.sprite, std::max(1.0f, pw * density), std::max(1.0f, ph * density));
        if (!tex) return;
    }
    float fill = Clamp01(img.fillAmount);
    if (img.fillMethod == FillMethod::Horizontal && fill < 1) {
        Vector2 q[4] = {c[0], Corner(c, fill, 0), Corner(c, fill, 1), c[3]};
        Vector2 uv[4] = {{0, 1}, {fill, 1}, {fill, 0}, {0, 0}};
        PushQuad(tex, q, uv, img.color);
        return;
    }
    if (img.fillMethod == FillMethod::Radial360 && fill < 1) {
        // A fan from the centre; the rim follows the rect's edges, with its
        // corners as vertices, so the shape is exact with no sampling.
        SDL_Color col = ToSdl(img.color);
        std::vector<SDL_Vertex> v;
        std::vector<int> idx;
        auto vertex = [&](float u, float w) { v.push_back({ToPixels(Corner(c, u, w)), col, {u, 1 - w}}); };
        auto rim = [&](float degrees) {
            float r = degrees * kDeg2Rad;
            float dx = std::sin(r) * (img.fillClockwise ? 1.0f : -1.0f), dy = std::cos(r);
            float k = 0.5f / std::max(std::fabs(dx), std::fabs(dy));
            vertex(0.5f + dx * k, 0.5f + dy * k);
        };
        vertex(0.5f, 0.5f);
        float end = fill * 360.0f;
        rim(0);
        for (float corner = 45; corner < end; corner += 90) rim(corner);
        rim(end);
        for (int i = 1; i + 1 < static_cast<int>(v.size()); ++i) {
            idx.push_back(0);
            idx.push_back(i);
            idx.push_back(i + 1);
        }
        Push(tex, v.data(), static_cast<int>(v.size()), idx.data(), static_cast<int>(idx.size()));
        ++m_stats.quads;
        return;
    }
    PushQuad(tex, c, kFullUv, img.color);
}

// --- Text --------------------------------------------------------------------

void SdlRenderer::DrawText(const Text& t) {
    if (t.text.empty() || t.color.a <= 0 || t.fontSize <= 0 || t.sizeUnit <= 0) return;
    Affine2D m = t.GetObject().LocalToWorld();
    // Pixels per canvas unit along the text's height.
    float k = std::sqrt(m.c * m.c + m.d * m.d) * m_pixelsPerUnit;
    int pixelSize = static_cast<int>(std::lround(t.fontSize * t.sizeUnit * k));
    if (pixelSize < 2 || pixelSize > 1024) return;
    // The scale the picture is made at: pixels per size unit, and per canvas unit.
    float q = static_cast<float>(pixelSize) / (t.fontSize * t.sizeUnit);
    SDL_Color base = ToSdl(t.color);
    std::string key =
        std::to_string(pixelSize) + '|' + std::to_string(t.fontSize) + '|' + std::to_string(t.sizeUnit) +
        '|' + (t.bold ? 'b' : 'r') + (t.bestFit || t.wrap ? std::to_string(t.size.x) : std::string("-")) +
        (t.wrap ? "w" : "") + static_cast<char>('0' + static_cast<int>(t.align)) + '|' +
        std::to_string(base.r) + ',' + std::to_string(base.g) + ',' + std::to_string(base.b) + '|' + t.text;
    auto it = m_texts.find(key);
    if (it == m_texts.end() && m_probing) return;
    if (it == m_texts.end()) {
        CachedTexture entry;
        Color opaque = t.color;
        opaque.a = 1;  // alpha is applied when drawing, so a fade reuses the picture
        float unitScale = q * t.sizeUnit;
        // A text that wraps is broken into lines that fit its box first; only a word too long
        // for the box is then left for bestFit to shrink.
        const std::string shown = t.wrap && t.size.x > 0 ? WrapToWidth(*m_fonts, t.text, t.fontSize, t.bold,
                                                                       unitScale, t.size.x * q)
                                                         : t.text;
        SDL_Surface* s = RenderTextSurface(*m_fonts, shown, t.fontSize, t.bold, t.align, opaque, unitScale);
        if (s && t.bestFit && t.size.x > 0 && s->w / q > t.size.x) {
            // Too wide for its box: drawn again, smaller, at the scale that fits.
            float fit = t.size.x / (s->w / q);
            SDL_FreeSurface(s);
            s = RenderTextSurface(*m_fonts, shown, t.fontSize, t.bold, t.align, opaque, unitScale * fit);
        }
        if (s) {
            if (s->w <= kMaxTextureSide && s->h <= kMaxTextureSide) {
                entry.texture = MakeTexture(s->pixels, s->w, s->h, s->pitch);
                entry.width = s->w;
                entry.height = s->h;
            }
            SDL_FreeSurface(s);
        }
        it = m_texts.emplace(std::move(key), std::move(entry)).first;
        it->second.lastFrame = m_frame;
        it->second.lastWalk = m_walks;
        Admit(it->second);
        m_stats.drawnBytes += it->second.bytes;
    }
    Touch(it->second);
    const CachedTexture& ct = it->second;
    if (!ct.texture) return;

    float w = ct.width / q, h = ct.height / q;  // canvas units
    float x0 = -t.pivot.x * t.size.x, x1 = x0 + t.size.x;
    float yc = -t.pivot.y * t.size.y + t.size.y * 0.5f;
    float left = t.align == TextAlign::Left    ? x0
                 : t.align == TextAlign::Right ? x1 - w
                                               : (x0 + x1 - w) * 0.5f;
    Vector2 c[4] = {m.Apply({left, yc - h * 0.5f}), m.Apply({left + w, yc - h * 0.5f}),
                    m.Apply({left + w, yc + h * 0.5f}), m.Apply({left, yc + h * 0.5f})};
    PushQuad(ct.texture, c, kFullUv, {1, 1, 1, t.color.a});
}

// --- Lines and particles -----------------------------------------------------

void SdlRenderer::DrawLine(const LineRenderer& line) {
    if (line.points.size() < 2 || line.width <= 0) return;
    auto strip = [&](float width, float extend, Color color) {
        for (size_t i = 0; i + 1 < line.points.size(); ++i) {
            Vector2 a = line.points[i].XY(), b = line.points[i + 1].XY();
            Vector2 d = (b - a).Normalized();
            if (d.SqrLength() == 0) continue;
            a = a - d * extend;
            b = b + d * extend;
            Vector2 n = Vector2{-d.y, d.x} * (width * 0.5f);
            Vector2 q[4] = {a - n, b - n, b + n, a + n};
            PushQuad(nullptr, q, kFullUv, color);
        }
    };
    if (line.outlineWidth > 0 && line.outlineColor.a > 0)
        strip(line.width + line.outlineWidth, line.outlineWidth * 0.5f, line.outlineColor);
    strip(line.width, 0, line.color);
}

void SdlRenderer::DrawParticles(const ParticleBurst& burst) {
    const auto& particles = burst.Particles();
    if (particles.empty() || burst.particleSize <= 0) return;
    Affine2D m = burst.GetObject().LocalToWorld();
    SDL_Texture* tex = nullptr;
    if (burst.sprite) {
        float px = burst.particleSize * std::sqrt(m.c * m.c + m.d * m.d) * m_pixelsPerUnit;
        if (px < 0.5f) return;
        tex = SpriteTexture(burst.sprite, px, px);
        if (!tex) return;
    }
    float half = burst.particleSize * 0.5f;
    for (const auto& p : particles) {
        Vector2 q[4];
        const Vector2 offsets[4] = {{-half, -half}, {half, -half}, {half, half}, {-half, half}};
        for (int i = 0; i < 4; ++i) q[i] = m.Apply(p.position + Rotate(offsets[i], p.angle));
        PushQuad(tex, q, kFullUv, p.color);
    }
}

// --- Physics overlay ---------------------------------------------------------

void DrawPhysicsDebug(OverlayPainter& painter) {
    const Color body = Color::Hex(0x4cff7a, 0.9f), wall = Color::Hex(0x6fc3ff, 0.9f);
    const Color trigger = Color::Hex(0xffd23f, 0.9f), ray = Color::Hex(0xff4d4d, 0.9f);
    for (const DebugShape& shape : Physics2D::DebugShapes()) {
        switch (shape.kind) {
            case DebugShape::Kind::Solid:
            case DebugShape::Kind::Trigger: {
                Color c = shape.kind == DebugShape::Kind::Trigger ? trigger : shape.onBody ? body : wall;
                if (shape.radius > 0) {
                    painter.Circle(shape.center, shape.radius, c);
                } else {
                    for (size_t i = 0; i < shape.points.size(); ++i)
                        painter.Line(shape.points[i], shape.points[(i + 1) % shape.points.size()], c);
                }
                break;
            }
            case DebugShape::Kind::Ray:
                if (shape.points.size() >= 2) painter.Line(shape.points[0], shape.points[1], ray);
                for (Vector2 hit : shape.hits) painter.Circle(hit, 0.04f, ray);
                break;
        }
    }
}

// --- Reading the frame back --------------------------------------------------

bool SdlRenderer::ReadFrame(std::vector<uint8_t>& rgba, int& width, int& height) {
    Draw();
    m_device->OutputSize(width, height);
    if (width <= 0 || height <= 0) return false;
    rgba.assign(static_cast<size_t>(width) * height * 4, 0);
    if (SDL_RenderReadPixels(m_sdl, nullptr, SDL_PIXELFORMAT_RGBA32, rgba.data(), width * 4) != 0) {
        spdlog::warn("cannot read the frame back: {}", SDL_GetError());
        return false;
    }
    for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
    return true;
}

bool SdlRenderer::SaveScreenshot(const std::string& path) {
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    if (!ReadFrame(rgba, w, h)) return false;
    return WritePng(rgba, w, h, path);
}

}  // namespace engine
