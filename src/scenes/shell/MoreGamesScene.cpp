/*
 * Builds the camera and canvas, then the background, then the row in the middle, all between
 * BeginBuild and EndBuild.
 */
#include "scenes/shell/MoreGamesScene.h"

#include "engine/Engine.h"
#include "scenes/SceneKit.h"
#include "scenes/shell/MoreGamesRow.h"

namespace scenes {

void BuildMoreGamesScene(engine::Engine& eng) {
    eng.BeginBuild();
    engine::Object* canvas = MakeCameraAndCanvas(eng);
    MakeBackground(canvas);
    BuildMoreGamesRow(canvas, {0, 0});
    eng.EndBuild();
}

}  // namespace scenes
