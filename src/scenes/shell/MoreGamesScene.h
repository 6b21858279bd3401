#pragma once
// A development scene with the more-games row on the game's background: the
// row on its own, for looking at it and for screenshots.
namespace engine {
class Engine;
}
namespace scenes {
void BuildMoreGamesScene(engine::Engine& engine);
}  // namespace scenes
