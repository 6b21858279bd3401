// The stamps kept beside the cached pictures (pictures/renderer-version) and
// read back at start: any bytes. A stamp that reads gives a version and a
// library path, and written again it reads the same; the path is the
// identity's first line, so a stamp never vouches for another library.
#include <cstdint>
#include <string>

#include "FuzzCheck.h"
#include "backends/render/RasterCache.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string stamp(reinterpret_cast<const char*>(data), size);
    engine::RasterCache::Version v{};
    std::string path, identity;
    if (!engine::RasterCache::ParseRendererStamp(stamp, v, path, identity)) return 0;
    FUZZ_CHECK(!path.empty() && path.find('\n') == std::string::npos);
    FUZZ_CHECK(identity.compare(0, path.size() + 1, path + "\n") == 0);
    const std::string again = engine::RasterCache::FormatRendererStamp(v, identity);
    engine::RasterCache::Version v2{};
    std::string path2, identity2;
    FUZZ_CHECK(engine::RasterCache::ParseRendererStamp(again, v2, path2, identity2));
    FUZZ_CHECK(v2 == v && path2 == path && identity2 == identity);
    return 0;
}
