/*
 * Builds a canvas with two buttons and, when a GS instance exists, opens its EquipmentsStore there
 * at once; one button opens the store again, the other loads the "Playing" scene.
 */
#include "scenes/shell/StoreScene.h"

#include "app_state/GS.h"
#include "engine/Engine.h"
#include "scenes/SceneKit.h"

namespace scenes {

void BuildStoreScene(engine::Engine& eng) {
    engine::Object* canvas = MakeCameraAndCanvas(eng);
    MakeBackground(canvas);
    // Holds the canvas through a Ref, so a click can test that it still exists before
    // instantiating on it.
    auto onClick = [canvas = engine::Ref<engine::Object>(canvas)](const std::string& command) {
        GS* gs = GS::Inst();
        if (!gs) return;
        gs->PlaySFX(SoundId::ButtonTap);
        if (command == "store" && canvas) canvas->GetEngine().Instantiate(gs->EquipmentsStore, canvas.Get());
        if (command == "play") gs->LoadNextScene("Playing");
    };
    MakeButton(canvas, "Store", "ui/button_blue.svg", {420, 130}, {0, 120}, onClick, "store", "EQUIPMENTS");
    MakeButton(canvas, "Play", "ui/button_green.svg", {420, 130}, {0, -80}, onClick, "play", "PLAY");
    if (GS::Inst()) eng.Instantiate(GS::Inst()->EquipmentsStore, canvas);
}

}  // namespace scenes
