#pragma once
// Rasterised SVGs kept on disk between runs. Drawing an SVG with librsvg is
// most of what the first frame costs; the same asset at the same size always
// gives the same pixels, so a later launch reads them back instead. Each file
// is named after what it was made from (the asset's bytes, the size, the
// librsvg version) and checked when read: a missing, short or foreign file is
// simply drawn and written again. Run-time pixel sprites are not cached.
// The librsvg version is kept in the folder too ("renderer-version", with the
// identity of the library file it was read from), so a launch that finds every
// picture cached never loads librsvg at all.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Sprite.h"

namespace engine {

class RasterCache {
public:
    // Files go to `folder` (made when needed); an empty folder caches nothing.
    explicit RasterCache(std::string folder);

    // RasterizeSprite, through the cache.
    bool Rasterize(const Sprite& sprite, int width, int height, std::vector<uint8_t>& rgba);

    // The cache of this process: "pictures" in the user's cache folder.
    static RasterCache& Default();

    struct Stats {
        int hits = 0, misses = 0, writes = 0;
    };
    const Stats& GetStats() const { return m_stats; }
    // Where the picture of this asset at this size is kept.
    std::string PathFor(const Sprite& sprite, int width, int height) const;

    using Version = std::array<uint32_t, 3>;
    // librsvg's version (major, minor, micro): from the folder while the library
    // file it was read from is unchanged, else from the library (loading it).
    const Version& RendererVersion() const;

private:
    std::string m_folder;
    bool m_folderMade = false;
    mutable std::optional<Version> m_version;
    Stats m_stats;
};

}  // namespace engine
