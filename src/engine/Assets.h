#pragma once
// Files under assets/ are compiled into the binary (cmake/EmbedAssets.cmake),
// so the game runs from any folder. Paths are relative to assets/.
#include <string>
#include <string_view>
#include <vector>

namespace engine {

namespace detail {
struct EmbeddedAsset {
    const char* path;
    const unsigned char* data;
    unsigned long size;
};
extern const EmbeddedAsset kEmbeddedAssets[];
}  // namespace detail

class Assets {
public:
    // The file's bytes; empty when there is no such asset.
    static std::string_view Get(std::string_view path);
    static bool Has(std::string_view path);
    static std::vector<std::string> List(std::string_view prefix = {});
};

}  // namespace engine
