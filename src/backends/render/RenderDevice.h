#pragma once
// An SDL window and its renderer. Shared by the render back end and the app,
// so whichever is torn down first, SDL outlives every texture made with it.
//
// Headless runs never make one: nothing here is touched unless a window or an
// off-screen picture is asked for.
#include <SDL.h>

#include <cstdint>
#include <memory>
#include <string>

namespace engine {

struct WindowSettings {
    std::string title = "Carrom";
    std::string iconAsset;  // an SVG under assets/ for the window's icon; none when empty
    // The desktop's name for the program (X11 class, Wayland app id): the menu
    // entry's name, so the desktop shows the installed icon for the window.
    std::string appId;
    // In window points; a size larger than the largest screen gives way to a
    // default that fits. A high-density screen draws more pixels than points.
    int width = 540, height = 960;
    bool fullscreen = false;  // desktop fullscreen
    bool resizable = true;
    bool vsync = true;
};

class RenderDevice {
public:
    // A visible window with a hardware renderer when there is one, else SDL's
    // software renderer (also when the only GL draws on the CPU: SoftwareGl).
    // Null with a one-line reason in `error`.
    static std::shared_ptr<RenderDevice> OpenWindow(const WindowSettings& settings, std::string* error);
    // SDL's "offscreen" video driver and a software renderer of this size;
    // needs no display. Falls back to a plain software surface if the driver
    // is missing from this SDL build.
    static std::shared_ptr<RenderDevice> OpenOffscreen(int width, int height, std::string* error);

    ~RenderDevice();
    RenderDevice(const RenderDevice&) = delete;
    RenderDevice& operator=(const RenderDevice&) = delete;

    SDL_Renderer* Renderer() const { return m_renderer; }
    SDL_Window* Window() const { return m_window; }  // null for a bare surface
    bool Software() const { return m_software; }
    bool Offscreen() const { return m_offscreen; }
    // The drawable size in pixels.
    void OutputSize(int& width, int& height) const;
    // The pixel format the output is drawn in (SDL_PIXELFORMAT_UNKNOWN when unknown).
    uint32_t OutputFormat() const;
    // The surface SDL's software renderer draws into (the window's own, or the
    // bare target); null for other renderers. Valid until the window changes
    // size: taken again for each use, after SDL_RenderFlush.
    SDL_Surface* SoftwareTarget() const;
    // The largest usable area of any screen, in points; zeros when unknown.
    static void LargestScreen(int& width, int& height);

private:
    RenderDevice() = default;
    SDL_Window* m_window = nullptr;
    SDL_Renderer* m_renderer = nullptr;
    SDL_Surface* m_surface = nullptr;  // the bare software target, if used
    bool m_videoStarted = false;
    bool m_software = false;
    bool m_offscreen = false;
};

// True for the GL_RENDERER text of a GL driver that rasterises on the CPU
// (Mesa's llvmpipe, softpipe...). A window then draws with SDL's software
// renderer instead, unless SDL_RENDER_DRIVER names a renderer.
bool SoftwareGl(const std::string& glRenderer);

// True when a window could be shown: a display is named or a video driver is
// forced (SDL_VIDEODRIVER). Checked before SDL is started, so a missing display
// gives a clear message rather than SDL's.
bool DisplayAvailable();

}  // namespace engine
