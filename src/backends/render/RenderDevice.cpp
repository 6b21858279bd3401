#include "backends/render/RenderDevice.h"

#include <SDL_opengl.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "backends/render/GlProbe.h"
#include "backends/render/RasterCache.h"
#include "backends/render/SpriteRaster.h"
#include "backends/render/WindowState.h"

namespace engine {

namespace {
bool EnvSet(const char* name) {
    const char* v = std::getenv(name);
    return v && *v;
}

// The GL_RENDERER text of the GL context current on this thread; empty when
// there is none.
std::string CurrentGlRenderer() {
    using GetString = const GLubyte*(APIENTRY*)(GLenum);
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    if (!getString || !SDL_GL_GetCurrentContext()) return {};
    const GLubyte* name = getString(GL_RENDERER);
    return name ? reinterpret_cast<const char*>(name) : std::string();
}

bool RendererDriverForced() {
    return SDL_GetHint(SDL_HINT_RENDER_DRIVER) != nullptr;
}
}  // namespace

bool SoftwareGl(const std::string& glRenderer) {
    // Mesa's CPU drivers (also when zink runs them through Vulkan's lavapipe)
    // and Windows' fallbacks. "LLVM" alone is no sign: AMD's hardware driver
    // names it too.
    static const char* const kSoftware[] = {
        "llvmpipe", "softpipe",    "Software Rasterizer",           "swrast",
        "SWR",      "GDI Generic", "Microsoft Basic Render Driver",
    };
    for (const char* s : kSoftware)
        if (glRenderer.find(s) != std::string::npos) return true;
    return false;
}

bool DisplayAvailable() {
    return EnvSet("DISPLAY") || EnvSet("WAYLAND_DISPLAY") || EnvSet("SDL_VIDEODRIVER");
}

RenderDevice::~RenderDevice() {
    if (m_renderer) SDL_DestroyRenderer(m_renderer);
    if (m_window) SDL_DestroyWindow(m_window);
    if (m_surface) SDL_FreeSurface(m_surface);
    if (m_videoStarted) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void RenderDevice::OutputSize(int& width, int& height) const {
    width = height = 0;
    if (m_renderer) SDL_GetRendererOutputSize(m_renderer, &width, &height);
}

SDL_Surface* RenderDevice::SoftwareTarget() const {
    if (m_surface) return m_surface;
    SDL_RendererInfo info;
    if (!m_window || !m_renderer || SDL_GetRendererInfo(m_renderer, &info) != 0 || !info.name ||
        std::strcmp(info.name, "software") != 0)
        return nullptr;
    return SDL_GetWindowSurface(m_window);
}

uint32_t RenderDevice::OutputFormat() const {
    if (m_surface) return m_surface->format->format;
    if (m_window) return SDL_GetWindowPixelFormat(m_window);
    return SDL_PIXELFORMAT_UNKNOWN;
}

void RenderDevice::LargestScreen(int& width, int& height) {
    width = height = 0;
    for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i) {
        SDL_Rect r;
        if (SDL_GetDisplayUsableBounds(i, &r) != 0) continue;
        width = std::max(width, r.w);
        height = std::max(height, r.h);
    }
}

std::shared_ptr<RenderDevice> RenderDevice::OpenWindow(const WindowSettings& s, std::string* error) {
    std::shared_ptr<RenderDevice> dev(new RenderDevice);
#ifdef __SANITIZE_ADDRESS__
    // The sanitizer build draws its windows in software (unless SDL_RENDER_DRIVER
    // says otherwise): the system's GL driver keeps memory for the whole process
    // and is unloaded before exit, so the leak check could not even name it (see
    // tests/lsan.supp). Our drawing code is the same on both renderers.
    SDL_SetHintWithPriority(SDL_HINT_RENDER_DRIVER, "software", SDL_HINT_DEFAULT);
#endif
    if (!s.appId.empty()) {
        // SDL reads these from the environment when the video system starts;
        // a value the user set already wins.
        SDL_setenv("SDL_VIDEO_X11_WMCLASS", s.appId.c_str(), 0);
        SDL_setenv("SDL_VIDEO_WAYLAND_WMCLASS", s.appId.c_str(), 0);
    }
    // Which GL driver a window would get is asked of a child process (see
    // GlProbe), started now so that it answers while the window opens.
    GlProbe probe;
    const bool probing = !RendererDriverForced() && GlProbe::Enabled() && probe.Start();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        if (error) *error = std::string("cannot start the video system: ") + SDL_GetError();
        return nullptr;
    }
    dev->m_videoStarted = true;
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    Uint32 flags = SDL_WINDOW_SHOWN | SDL_WINDOW_ALLOW_HIGHDPI | (s.resizable ? SDL_WINDOW_RESIZABLE : 0) |
                   (s.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    WindowState size;
    size.width = s.width;
    size.height = s.height;
    int screenW = 0, screenH = 0;
    LargestScreen(screenW, screenH);
    WindowState fitted = size.FitTo(screenW, screenH);
    if (!(fitted == size))
        spdlog::warn("a {}x{} window is larger than any screen ({}x{}); opening at {}x{}", s.width, s.height,
                     screenW, screenH, fitted.width, fitted.height);
    dev->m_window = SDL_CreateWindow(s.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                     fitted.width, fitted.height, flags);
    if (!dev->m_window) {
        if (error) *error = std::string("cannot open a window: ") + SDL_GetError();
        return nullptr;
    }
    if (!s.iconAsset.empty()) {
        constexpr int kIconSide = 64;
        std::vector<uint8_t> rgba;
        if (SpritePtr icon = LoadSprite(s.iconAsset);
            icon && RasterCache::Default().Rasterize(*icon, kIconSide, kIconSide, rgba)) {
            if (SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
                    rgba.data(), kIconSide, kIconSide, 32, kIconSide * 4, SDL_PIXELFORMAT_RGBA32)) {
                SDL_SetWindowIcon(dev->m_window, surface);
                SDL_FreeSurface(surface);
            }
        } else {
            spdlog::warn("no window icon from '{}'", s.iconAsset);
        }
    }
    // SDL's software renderer draws into the window's surface, and unless told
    // otherwise SDL shows that surface through a GL texture: the system's GL
    // driver (llvmpipe with LLVM, about 60 MB resident) loaded only to copy
    // pixels. Drawing in software, the surface goes to the window as it is
    // (SDL_FRAMEBUFFER_ACCELERATION in the environment still decides).
    auto plainFramebuffer = [] {
        SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
    };
    const bool forced = RendererDriverForced();
    if (const char* driver = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
        driver && SDL_strcasecmp(driver, "software") == 0)
        plainFramebuffer();
    Uint32 vsync = s.vsync ? SDL_RENDERER_PRESENTVSYNC : 0;
    // A GL that rasterises on the CPU (no GPU driver: a virtual machine, a
    // remote or virtual display) draws our frames several times more slowly
    // than SDL's software renderer, which the drawing is tuned for (a match in
    // motion under Xvfb: 86% of a core against 23%), so that one draws
    // instead. Told so by the probe, this process never loads the GL driver;
    // without an answer it asks the GL renderer it makes, below, and the
    // driver stays loaded. SDL_RENDER_DRIVER, when set, is obeyed as it is.
    std::string probed;
    const bool answered = probing && probe.Finish(probed);
    if (probing && !answered) spdlog::debug("the GL probe gave no answer; the GL renderer itself is asked");
    if (answered && SoftwareGl(probed)) {
        spdlog::info("the GL renderer '{}' draws on the CPU; drawing with SDL's software renderer", probed);
        plainFramebuffer();
        dev->m_renderer = SDL_CreateRenderer(dev->m_window, -1, SDL_RENDERER_SOFTWARE);
        dev->m_software = dev->m_renderer != nullptr;
    }
    if (!dev->m_renderer)
        dev->m_renderer = SDL_CreateRenderer(dev->m_window, -1, SDL_RENDERER_ACCELERATED | vsync);
    SDL_RendererInfo accelerated;
    if (dev->m_renderer && !dev->m_software && !forced &&
        SDL_GetRendererInfo(dev->m_renderer, &accelerated) == 0 &&
        std::strncmp(accelerated.name, "opengl", 6) == 0) {
        const std::string gl = CurrentGlRenderer();
        if (SoftwareGl(gl)) {
            spdlog::info("the GL renderer '{}' draws on the CPU; drawing with SDL's software renderer", gl);
            SDL_DestroyRenderer(dev->m_renderer);
            dev->m_renderer = nullptr;
            plainFramebuffer();
            dev->m_renderer = SDL_CreateRenderer(dev->m_window, -1, SDL_RENDERER_SOFTWARE);
            dev->m_software = dev->m_renderer != nullptr;
            if (!dev->m_renderer)  // back to the GL one rather than none
                dev->m_renderer = SDL_CreateRenderer(dev->m_window, -1, SDL_RENDERER_ACCELERATED | vsync);
        }
    }
    if (!dev->m_renderer) {
        spdlog::info("no hardware renderer ({}); drawing in software", SDL_GetError());
        plainFramebuffer();
        dev->m_renderer = SDL_CreateRenderer(dev->m_window, -1, SDL_RENDERER_SOFTWARE);
        dev->m_software = true;
    }
    if (!dev->m_renderer) {
        if (error) *error = std::string("cannot make a renderer: ") + SDL_GetError();
        return nullptr;
    }
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(dev->m_renderer, &info) == 0) {
        dev->m_software = dev->m_software || (info.flags & SDL_RENDERER_SOFTWARE);
        spdlog::debug("renderer: {}", info.name);
    }
    return dev;
}

std::shared_ptr<RenderDevice> RenderDevice::OpenOffscreen(int width, int height, std::string* error) {
    std::shared_ptr<RenderDevice> dev(new RenderDevice);
    dev->m_offscreen = dev->m_software = true;
    // The hint only counts if video is not running yet; a process that already
    // has a video driver (a test binary) keeps it and draws into a hidden window.
    if (!SDL_WasInit(SDL_INIT_VIDEO)) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    // Otherwise SDL backs the window's pixels with a GL texture, which loads
    // the system's GL driver (llvmpipe here) just to hold a picture in memory.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {
        dev->m_videoStarted = true;
        dev->m_window = SDL_CreateWindow("offscreen", 0, 0, width, height, SDL_WINDOW_HIDDEN);
        if (dev->m_window) dev->m_renderer = SDL_CreateRenderer(dev->m_window, -1, SDL_RENDERER_SOFTWARE);
        if (!dev->m_renderer) {
            spdlog::debug("off-screen window unavailable ({}); drawing into a surface", SDL_GetError());
            if (dev->m_window) SDL_DestroyWindow(dev->m_window);
            dev->m_window = nullptr;
        }
    }
    if (!dev->m_renderer) {
        // No video driver at all: SDL's software renderer needs only a surface.
        dev->m_surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
        if (dev->m_surface) dev->m_renderer = SDL_CreateSoftwareRenderer(dev->m_surface);
    }
    if (!dev->m_renderer) {
        if (error) *error = std::string("cannot make an off-screen renderer: ") + SDL_GetError();
        return nullptr;
    }
    return dev;
}

}  // namespace engine
