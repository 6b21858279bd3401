// Build helper: draws one of the game's SVG assets as square PNGs, for the
// icon sizes a desktop theme looks for. Uses the game's own rasteriser, so the
// installed icons are the same picture the window shows.
//
//   carrom_icon_png ASSET OUTPUT_DIR SIZE...   writes OUTPUT_DIR/SIZExSIZE.png
#include <charconv>
#include <filesystem>
#include <iostream>
#include <string>

#include "backends/render/SpriteRaster.h"

namespace {
constexpr int kLargestIcon = 1024;
}

int main(int argc, char** argv) {
    if (argc < 4) {
        std::cerr << "usage: " << argv[0] << " ASSET OUTPUT_DIR SIZE...\n";
        return 2;
    }
    engine::SpritePtr sprite = engine::LoadSprite(argv[1]);
    if (!sprite) {
        std::cerr << "no asset named '" << argv[1] << "'\n";
        return 1;
    }
    std::filesystem::path folder = argv[2];
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    for (int i = 3; i < argc; ++i) {
        std::string text = argv[i];
        int size = 0;
        auto [end, err] = std::from_chars(text.data(), text.data() + text.size(), size);
        if (err != std::errc{} || end != text.data() + text.size() || size < 1 || size > kLargestIcon) {
            std::cerr << "not an icon size: '" << text << "'\n";
            return 2;
        }
        std::string name = text + "x" + text + ".png";
        if (!engine::SavePng(*sprite, size, size, (folder / name).string())) return 1;
    }
    return 0;
}
