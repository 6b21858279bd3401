#pragma once
// The equipment store's template: GS::EquipmentsStore makes a fresh copy of
// this pop-up under the screen that opens it (the dashboard's footer).
namespace engine {
class Object;
}

namespace scenes {

// Tab numbers of the store's pages.
enum class StoreTab { Strikers = 0, Pieces = 1, Boards = 2 };

// Builds the store under `parent` (a canvas) and returns its root, which
// carries the EquipmentsStore component. The alert is built hidden, at scale 0.
engine::Object* BuildEquipmentsStore(engine::Object* parent);

}  // namespace scenes
