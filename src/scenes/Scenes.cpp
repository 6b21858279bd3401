#include "scenes/Scenes.h"

#include "platform/Engine.h"
#include "scenes/Sandbox.h"

namespace scenes {

void RegisterAll() { engine::Engine::RegisterScene("Sandbox", BuildSandbox); }

}  // namespace scenes
