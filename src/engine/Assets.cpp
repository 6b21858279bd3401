/*
 * Looks assets up by walking the embedded table up to its entry with a null path, comparing exact
 * paths or prefixes.
 */
#include "engine/Assets.h"

namespace engine {

std::string_view Assets::Get(std::string_view path) {
    for (const auto* a = detail::kEmbeddedAssets; a->path; ++a)
        if (path == a->path) return {reinterpret_cast<const char*>(a->data), a->size};
    // An asset of size 0 gives an empty view too; Has tells the two apart.
    return {};
}

bool Assets::Has(std::string_view path) {
    for (const auto* a = detail::kEmbeddedAssets; a->path; ++a)
        if (path == a->path) return true;
    return false;
}

std::vector<std::string> Assets::List(std::string_view prefix) {
    std::vector<std::string> out;
    for (const auto* a = detail::kEmbeddedAssets; a->path; ++a)
        if (std::string_view(a->path).substr(0, prefix.size()) == prefix) out.emplace_back(a->path);
    return out;
}

}  // namespace engine
