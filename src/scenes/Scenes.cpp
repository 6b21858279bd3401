/*
 * Pairs scene names with builder functions. RegisterAll passes each builder to the engine as a
 * function and calls none of them itself.
 */
#include "scenes/Scenes.h"

#include "app_state/SceneNames.h"
#include "engine/Engine.h"
#include "scenes/carrom/PlayingScene.h"
#include "scenes/sandbox/Sandbox.h"
#include "scenes/shell/MoreGamesScene.h"
#include "scenes/shell/OnlinePanelPopup.h"
#include "scenes/shell/ShellScenes.h"
#include "scenes/shell/StoreScene.h"
#include "scenes/snakeladder/DashboardSnakeLadderScene.h"
#include "scenes/snakeladder/SnakeLadderPlayScene.h"

namespace scenes {

// Sandbox, MoreGames and Store are spelled out here instead of coming from scenenames, so renaming
// one means changing the same text wherever that scene is asked for.
void RegisterAll() {
    engine::Engine::RegisterScene("Sandbox", BuildSandbox);
    engine::Engine::RegisterScene("MoreGames", BuildMoreGamesScene);
    engine::Engine::RegisterScene(scenenames::kSplash, BuildSplash);
    engine::Engine::RegisterScene(scenenames::kDashboard, BuildDashboard);
    engine::Engine::RegisterScene(scenenames::kPlaying, BuildPlaying);
    engine::Engine::RegisterScene("Store", BuildStoreScene);
    RegisterOnlineScenes();
    engine::Engine::RegisterScene(scenenames::kSnakeLadderHome, BuildDashboardSnakeLadder);
    engine::Engine::RegisterScene(scenenames::kSnakeLadderBoard, BuildSnakeLadderPlay);
}

}  // namespace scenes
