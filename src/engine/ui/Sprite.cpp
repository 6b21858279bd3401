#include "engine/ui/Sprite.h"

#include <spdlog/spdlog.h>

#include <map>
#include <mutex>

#include "engine/Assets.h"

namespace engine {

SpritePtr LoadSprite(const std::string& assetPath) {
    // Shared for the life of the process: images compare sprites by identity,
    // so the same path must always give the same Sprite.
    static std::mutex mutex;
    static std::map<std::string, SpritePtr> cache;
    std::lock_guard<std::mutex> lock(mutex);
    if (auto it = cache.find(assetPath); it != cache.end()) return it->second;
    if (!Assets::Has(assetPath)) spdlog::warn("no asset '{}'; its images will be blank", assetPath);
    auto sprite = std::make_shared<Sprite>();
    sprite->asset = assetPath;
    auto slash = assetPath.find_last_of('/');
    auto dot = assetPath.find_last_of('.');
    size_t begin = slash == std::string::npos ? 0 : slash + 1;
    sprite->name =
        assetPath.substr(begin, dot == std::string::npos || dot < begin ? std::string::npos : dot - begin);
    cache[assetPath] = sprite;
    return sprite;
}

}  // namespace engine
