#pragma once
namespace engine {
class Engine;
}
namespace scenes {
// "Store": the equipment store over the game's background, opened as the
// dashboard's footer opens it, with a button into a match to try the skins.
// For looking at the store by hand and in screenshots (--scene Store).
void BuildStoreScene(engine::Engine& engine);
}  // namespace scenes
