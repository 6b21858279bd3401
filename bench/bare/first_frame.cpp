// The bare reference for the start-up benchmark (scripts/bench-startup), two
// ways:
//
//   bare_first_frame --window WIDTH HEIGHT
//       opens the window the game opens (shown, centred, resizable; a hardware
//       renderer with vsync, else software, as RenderDevice::OpenWindow does),
//       clears and presents one frame, prints "frame-presented" and ends: the
//       reference for the time to the dashboard's first frame.
//   bare_first_frame OUT.png WIDTH HEIGHT [PICTURE.rgba]
//       opens the same off-screen software renderer as `carrom --screenshot`,
//       draws one frame of the same size, reads it back and writes it as a PNG
//       with the same libpng settings the game uses (RGB when opaque, as the
//       game's frames are).
//   bare_first_frame --raw IN.png OUT.rgba     (set-up, not timed)
//
// With PICTURE.rgba (straight RGBA8, WIDTH x HEIGHT, made from the game's own
// screenshot by --raw) the frame is that picture drawn as one texture, so both
// programs compress the same pixels; without it, a background and 66 filled
// rectangles (as many draws as the game's first frame makes).
#include <SDL.h>
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

namespace {

constexpr int kRectangles = 66;
// As the game writes its screenshots (backends/render/SpriteRaster.cpp).
constexpr int kPngCompressionLevel = 1;
constexpr int kPngFilter = PNG_FILTER_SUB;

bool WritePng(const char* path, const std::vector<unsigned char>& rgba, int w, int h) {
    FILE* out = std::fopen(path, "wb");
    if (!out) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(out);
        return false;
    }
    png_init_io(png, out);
    png_set_compression_level(png, kPngCompressionLevel);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, kPngFilter);
    bool opaque = true;
    for (size_t i = 3; i < rgba.size() && opaque; i += 4) opaque = rgba[i] == 255;
    png_set_IHDR(png, info, static_cast<png_uint_32>(w), static_cast<png_uint_32>(h), 8,
                 opaque ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
    png_write_info(png, info);
    if (opaque) png_set_filler(png, 0, PNG_FILLER_AFTER);
    for (int y = 0; y < h; ++y) png_write_row(png, rgba.data() + static_cast<size_t>(y) * w * 4);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return std::fclose(out) == 0;
}

// A PNG to straight RGBA8 with libpng's simplified reader.
int PngToRaw(const char* in, const char* out) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, in)) return 1;
    image.format = PNG_FORMAT_RGBA;
    std::vector<unsigned char> pixels(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) return 1;
    FILE* f = std::fopen(out, "wb");
    if (!f) return 1;
    const bool ok = std::fwrite(pixels.data(), 1, pixels.size(), f) == pixels.size();
    return std::fclose(f) == 0 && ok ? 0 : 1;
}

bool ReadRaw(const char* path, std::vector<unsigned char>& out, size_t bytes) {
    FILE* f = std::fopen(path, "rb");
    if (!f) return false;
    out.resize(bytes);
    const bool ok = std::fread(out.data(), 1, bytes, f) == bytes;
    std::fclose(f);
    return ok;
}

int PresentOneFrame(int w, int h) {
    if (w <= 0 || h <= 0) return 2;
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
    SDL_Window* window = SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                                          SDL_WINDOW_SHOWN | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_RESIZABLE);
    if (!window) return 1;
    SDL_Renderer* r = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!r) r = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (!r) return 1;
    SDL_SetRenderDrawColor(r, 40, 20, 10, 255);
    SDL_RenderClear(r);
    SDL_RenderPresent(r);
    std::printf("frame-presented\n");  // the benchmark times this line, as the game's
    std::fflush(stdout);
    SDL_DestroyRenderer(r);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::string_view(argv[1]) == "--raw") return PngToRaw(argv[2], argv[3]);
    if (argc == 4 && std::string_view(argv[1]) == "--window")
        return PresentOneFrame(std::atoi(argv[2]), std::atoi(argv[3]));
    if (argc < 4) {
        std::fprintf(stderr,
                     "usage: %s OUT.png WIDTH HEIGHT [PICTURE.rgba]\n       %s --window WIDTH HEIGHT\n"
                     "       %s --raw IN.png OUT.rgba\n",
                     argv[0], argv[0], argv[0]);
        return 2;
    }
    const int w = std::atoi(argv[2]), h = std::atoi(argv[3]);
    if (w <= 0 || h <= 0) return 2;
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
    SDL_Window* window = SDL_CreateWindow("bare", 0, 0, w, h, SDL_WINDOW_HIDDEN);
    SDL_Renderer* r = window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE) : nullptr;
    if (!r) return 1;
    SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(r, 30, 60, 40, 255);
    SDL_RenderClear(r);
    std::vector<unsigned char> rgba(static_cast<size_t>(w) * h * 4);
    if (argc >= 5) {
        if (!ReadRaw(argv[4], rgba, rgba.size())) return 1;
        SDL_Texture* t = SDL_CreateTexture(r, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, w, h);
        if (!t || SDL_UpdateTexture(t, nullptr, rgba.data(), w * 4) != 0) return 1;
        SDL_RenderCopy(r, t, nullptr, nullptr);
        SDL_DestroyTexture(t);
    } else {
        for (int i = 0; i < kRectangles; ++i) {
            SDL_SetRenderDrawColor(r, static_cast<Uint8>(40 + i * 3), static_cast<Uint8>(200 - i * 2),
                                   static_cast<Uint8>(i * 7 % 255), 200);
            SDL_Rect rect{(i * 37) % w, (i * 53) % h, w / 4, h / 8};
            SDL_RenderFillRect(r, &rect);
        }
    }
    if (SDL_RenderReadPixels(r, nullptr, SDL_PIXELFORMAT_RGBA32, rgba.data(), w * 4) != 0) return 1;
    SDL_RenderPresent(r);
    const bool ok = WritePng(argv[1], rgba, w, h);
    SDL_DestroyRenderer(r);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return ok ? 0 : 1;
}
