#include "backends/render/RasterCache.h"

#include <fcntl.h>
#include <spdlog/spdlog.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <sstream>

#include "backends/lazy/LazyLibrary.h"
#include "backends/os/AppServices.h"
#include "backends/os/AtomicFile.h"
#include "backends/render/SpriteRaster.h"
#include "engine/Assets.h"

namespace engine {

namespace {

constexpr char kMagic[8] = {'c', 'r', 'm', 'r', 'g', 'b', 'a', '1'};

struct Header {
    char magic[8];
    uint32_t width, height;
    uint64_t key;
};

uint64_t Fnv(uint64_t h, const void* data, size_t n) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
    return h;
}

// What the pixels are made from: the asset's bytes (hashed once per asset; the
// assets are built into the program), the size and the drawing library's version.
uint64_t KeyOf(const std::string& asset, int width, int height, const RasterCache::Version& version) {
    static std::map<std::string, uint64_t> byAsset;
    auto it = byAsset.find(asset);
    if (it == byAsset.end()) {
        std::string_view bytes = Assets::Get(asset);
        it = byAsset.emplace(asset, Fnv(14695981039346656037ull, bytes.data(), bytes.size())).first;
    }
    const uint32_t parts[] = {static_cast<uint32_t>(width), static_cast<uint32_t>(height), version[0],
                              version[1], version[2]};
    return Fnv(it->second, parts, sizeof parts);
}

// The library file as found on this launch: where, which file, and the search
// path that found it. A package upgrade replaces the file (another inode and time).
std::string LibraryIdentity(const std::string& path) {
    struct stat st {};
    if (path.empty() || ::stat(path.c_str(), &st) != 0) return {};
    std::ostringstream out;
    const char* searchPath = std::getenv("LD_LIBRARY_PATH");
    out << path << "\n"
        << st.st_dev << " " << st.st_ino << " " << st.st_size << " " << st.st_mtim.tv_sec << " "
        << st.st_mtim.tv_nsec << "\n"
        << (searchPath ? searchPath : "") << "\n";
    return out.str();
}

// Exactly `size` bytes from the descriptor; false on a short file or an error.
bool ReadExactly(int fd, void* into, size_t size) {
    auto* p = static_cast<char*>(into);
    while (size > 0) {
        ssize_t n = ::read(fd, p, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

bool ReadCached(const std::string& path, uint64_t key, int width, int height, uint8_t* rgba) {
    // Through the one opener: a pipe or a link planted at the name is refused, never waited on.
    const int fd = OpenCreatedFile(path, O_RDONLY);
    if (fd < 0) return false;
    const size_t bytes = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
    struct stat st {};
    Header h{};
    // Exactly the header and the pixels: a file cut short or grown is not trusted.
    bool ok = ::fstat(fd, &st) == 0 && static_cast<uintmax_t>(st.st_size) == sizeof h + bytes &&
              ReadExactly(fd, &h, sizeof h) && std::memcmp(h.magic, kMagic, sizeof kMagic) == 0 &&
              h.key == key && h.width == static_cast<uint32_t>(width) &&
              h.height == static_cast<uint32_t>(height);
    if (ok) ok = ReadExactly(fd, rgba, bytes);
    ::close(fd);
    return ok;
}

bool WriteCached(const std::string& path, uint64_t key, int width, int height, const uint8_t* rgba) {
    // Like every file of ours: an exclusive temporary beside it (never through a
    // link planted at its name), renamed over it, so a reader never sees half a file.
    Header h{};
    std::memcpy(h.magic, kMagic, sizeof kMagic);
    h.width = static_cast<uint32_t>(width);
    h.height = static_cast<uint32_t>(height);
    h.key = key;
    // The pixels are written from where they are: a copy behind the header
    // would be one more picture-sized block while the picture is being made.
    return WriteFileAtomically(path, {std::string_view(reinterpret_cast<const char*>(&h), sizeof h),
                                      std::string_view(reinterpret_cast<const char*>(rgba),
                                                       static_cast<size_t>(width) * height * 4)});
}

}  // namespace

RasterCache::RasterCache(std::string folder, uint64_t diskBudget)
    : m_folder(std::move(folder)), m_diskBudget(diskBudget) {}

namespace {

struct PictureFile {
    std::filesystem::path path;
    std::filesystem::file_time_type used;
    uint64_t bytes;
};

// Our pictures in the folder: regular files named *.rgba (a link or anything
// else someone put there is neither counted nor removed).
std::vector<PictureFile> PictureFiles(const std::string& folder) {
    std::vector<PictureFile> files;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code fileEc;
        if (it->path().extension() != ".rgba" || !it->is_regular_file(fileEc) || it->is_symlink(fileEc))
            continue;
        const auto size = it->file_size(fileEc);
        if (fileEc) continue;
        const auto used = it->last_write_time(fileEc);
        if (fileEc) continue;
        files.push_back({it->path(), used, size});
    }
    return files;
}

}  // namespace

void RasterCache::KeepWithinBudget(const std::string& justWritten) {
    if (m_diskBytes <= m_diskBudget) return;
    std::vector<PictureFile> files = PictureFiles(m_folder);
    uint64_t total = 0;
    for (const PictureFile& f : files) total += f.bytes;
    std::sort(files.begin(), files.end(),
              [](const PictureFile& a, const PictureFile& b) { return a.used < b.used; });
    const uint64_t target = m_diskBudget / 4 * 3;
    for (const PictureFile& f : files) {
        if (total <= target) break;
        if (f.path == justWritten) continue;
        std::error_code ec;
        if (std::filesystem::remove(f.path, ec)) {
            total -= f.bytes;
            ++m_stats.removed;
        }
    }
    m_diskBytes = total;
}

RasterCache& RasterCache::Default() {
    static RasterCache cache([] {
        std::string base = AppServices::CacheFolder();
        return base.empty() ? std::string{} : base + "/pictures";
    }());
    return cache;
}

std::string RasterCache::FormatRendererStamp(const Version& v, const std::string& identity) {
    std::ostringstream out;
    out << v[0] << "." << v[1] << "." << v[2] << "\n" << identity;
    return out.str();
}

bool RasterCache::ParseRendererStamp(const std::string& stamp, Version& version, std::string& libraryPath,
                                     std::string& identity) {
    // Plain decimal numbers only: no sign, no space, nothing past 32 bits.
    Version v{};
    size_t at = 0;
    for (int i = 0; i < 3; ++i) {
        const char end = i < 2 ? '.' : '\n';
        uint64_t n = 0;
        const size_t start = at;
        while (at < stamp.size() && stamp[at] >= '0' && stamp[at] <= '9' && at - start < 10)
            n = n * 10 + static_cast<uint64_t>(stamp[at++] - '0');
        if (at == start || at >= stamp.size() || stamp[at] != end || n > UINT32_MAX) return false;
        v[i] = static_cast<uint32_t>(n);
        ++at;
    }
    const size_t lineEnd = stamp.find('\n', at);
    if (lineEnd == std::string::npos || lineEnd == at) return false;
    version = v;
    libraryPath = stamp.substr(at, lineEnd - at);
    identity = stamp.substr(at);
    return true;
}

const RasterCache::Version& RasterCache::RendererVersion() const {
    if (m_version) return *m_version;
    // Kept as "major.minor.micro" and then the library's identity.
    const std::string stampPath = m_folder.empty() ? std::string() : m_folder + "/renderer-version";
    std::string stamp;
    if (!stampPath.empty() && ReadWholeFile(stampPath, stamp)) {
        Version v{};
        std::string path, identity;
        if (ParseRendererStamp(stamp, v, path, identity) && identity == LibraryIdentity(path)) {
            m_version = v;
            return *m_version;
        }
    }
    Version v{};  // no renderer: nothing is drawn, and what was drawn by one is not read back
    LazyLibrary& svg = LazyLibrary::Svg();
    if (svg.Load()) {
        const char* names[3] = {"rsvg_major_version", "rsvg_minor_version", "rsvg_micro_version"};
        for (int i = 0; i < 3; ++i)
            if (const auto* part = static_cast<const unsigned*>(svg.Symbol(names[i]))) v[i] = *part;
        const std::string identity = LibraryIdentity(svg.Path());
        if (!stampPath.empty() && !identity.empty()) {
            std::error_code ec;
            std::filesystem::create_directories(m_folder, ec);
            if (ec || !WriteFileAtomically(stampPath, FormatRendererStamp(v, identity)))
                spdlog::debug("the picture cache cannot write {}", stampPath);
        }
    }
    m_version = v;
    return *m_version;
}

std::string RasterCache::PathFor(const Sprite& sprite, int width, int height) const {
    char name[64];
    std::snprintf(name, sizeof name, "/%016llx-%dx%d.rgba",
                  static_cast<unsigned long long>(KeyOf(sprite.asset, width, height, RendererVersion())),
                  width, height);
    return m_folder + name;
}

bool RasterCache::Rasterize(const Sprite& sprite, int width, int height, std::vector<uint8_t>& rgba) {
    if (width <= 0 || height <= 0) return RasterizeSprite(sprite, width, height, rgba);
    rgba.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    if (Rasterize(sprite, width, height, rgba.data())) return true;
    rgba.clear();
    return false;
}

bool RasterCache::Rasterize(const Sprite& sprite, int width, int height, uint8_t* into) {
    // Small pictures too: drawing one needs librsvg loaded (tens of milliseconds
    // at launch), reading one back does not.
    const bool cacheable = !m_folder.empty() && !sprite.asset.empty() && width > 0 && height > 0;
    if (!cacheable) return RasterizeSprite(sprite, width, height, into);
    const uint64_t key = KeyOf(sprite.asset, width, height, RendererVersion());
    const std::string path = PathFor(sprite, width, height);
    if (ReadCached(path, key, width, height, into)) {
        ++m_stats.hits;
        // Used now: the budget removes the longest unused pictures first.
        ::utimensat(AT_FDCWD, path.c_str(), nullptr, AT_SYMLINK_NOFOLLOW);
        return true;
    }
    ++m_stats.misses;
    if (!RasterizeSprite(sprite, width, height, into)) return false;
    if (!m_folderMade) {
        std::error_code ec;
        std::filesystem::create_directories(m_folder, ec);
        m_folderMade = !ec;
    }
    if (m_folderMade && !m_diskCounted) {
        for (const PictureFile& f : PictureFiles(m_folder)) m_diskBytes += f.bytes;
        m_diskCounted = true;
    }
    if (m_folderMade && WriteCached(path, key, width, height, into)) {
        ++m_stats.writes;
        // A picture written over an older file of the same name counts twice
        // until the next trim recounts the folder: the budget errs on the safe side.
        m_diskBytes += sizeof(Header) + static_cast<uint64_t>(width) * static_cast<uint64_t>(height) * 4;
        KeepWithinBudget(path);
    } else
        spdlog::debug("the picture cache cannot write {}", path);
    return true;
}

}  // namespace engine
