/*
 * Creates a single root object scaled so 192 local units make one world unit.
 */
#include "scenes/Sandbox.h"

#include "platform/Engine.h"

namespace scenes {

void BuildSandbox(engine::Engine& engine) {
    engine::Object* root = engine.CreateObject("Canvas");
    root->SetLocalScale({1.0f / 192, 1.0f / 192, 1});
}

}  // namespace scenes
