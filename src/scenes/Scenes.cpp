#include "scenes/Scenes.h"

#include "platform/Engine.h"
#include "scenes/carrom/PlayingScene.h"
#include "scenes/sandbox/Sandbox.h"
#include "scenes/shell/MoreGamesScene.h"
#include "scenes/shell/StoreScene.h"
#include "scenes/snakeladder/DashboardSnakeLadderScene.h"
#include "scenes/snakeladder/SnakeLadderPlayScene.h"

namespace scenes {

void RegisterAll() {
    engine::Engine::RegisterScene("Sandbox", BuildSandbox);
    engine::Engine::RegisterScene("Playing", BuildPlaying);
    engine::Engine::RegisterScene("MoreGames", BuildMoreGamesScene);
    engine::Engine::RegisterScene("Store", BuildStoreScene);
    engine::Engine::RegisterScene("DashboardSnakeLadder", BuildDashboardSnakeLadder);
    engine::Engine::RegisterScene("SnakeLadderPlayUI", BuildSnakeLadderPlay);
}

}  // namespace scenes
