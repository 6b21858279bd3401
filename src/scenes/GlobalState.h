#pragma once
namespace engine {
class Engine;
class Object;
}  // namespace engine
namespace scenes {
// The object that outlives every scene: GS with its sounds, pictures and
// pop-up templates, the advert façade, and the menu sound source.
engine::Object* BuildGlobalState(engine::Engine& eng);
}  // namespace scenes
