#pragma once
namespace engine {
class Engine;
}
namespace scenes {
// A development scene that shows one of each engine feature.
void BuildSandbox(engine::Engine& engine);
}  // namespace scenes
