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
// The folder is kept under a byte budget: when the pictures written pass it,
// the least recently used ones (a read refreshes a file's time) are removed
// until three quarters of the budget are left, so resizing a window for an
// hour does not fill the disk with sizes nobody will ask for again.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/ui/Sprite.h"

namespace engine {

class RasterCache {
public:
    // Files go to `folder` (made when needed); an empty folder caches nothing.
    static constexpr uint64_t kDefaultDiskBudget = 64ull << 20;
    explicit RasterCache(std::string folder, uint64_t diskBudget = kDefaultDiskBudget);

    // RasterizeSprite, through the cache: into a vector, or into a buffer of
    // the caller's (width * height * 4 bytes).
    bool Rasterize(const Sprite& sprite, int width, int height, std::vector<uint8_t>& rgba);
    bool Rasterize(const Sprite& sprite, int width, int height, uint8_t* into);

    // The cache of this process: "pictures" in the user's cache folder.
    static RasterCache& Default();

    struct Stats {
        int hits = 0, misses = 0, writes = 0, removed = 0;
    };
    const Stats& GetStats() const { return m_stats; }
    // Where the picture of this asset at this size is kept.
    std::string PathFor(const Sprite& sprite, int width, int height) const;

    using Version = std::array<uint32_t, 3>;
    // librsvg's version (major, minor, micro): from the folder while the library
    // file it was read from is unchanged, else from the library (loading it).
    const Version& RendererVersion() const;

    // The renderer-version stamp: "major.minor.micro", a newline, then the
    // identity of the library file it was read from, whose first line is the
    // library's path. Parse gives false for any other text.
    static std::string FormatRendererStamp(const Version& version, const std::string& identity);
    static bool ParseRendererStamp(const std::string& stamp, Version& version, std::string& libraryPath,
                                   std::string& identity);

    // Bytes of pictures in the folder as this cache counts them (read from the
    // folder on the first write, then kept up to date).
    uint64_t DiskBytes() const { return m_diskBytes; }

private:
    void KeepWithinBudget(const std::string& justWritten);

    std::string m_folder;
    uint64_t m_diskBudget;
    uint64_t m_diskBytes = 0;
    bool m_diskCounted = false;
    bool m_folderMade = false;
    mutable std::optional<Version> m_version;
    Stats m_stats;
};

}  // namespace engine
