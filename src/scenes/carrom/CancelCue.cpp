#include "scenes/carrom/CancelCue.h"

#include "carrom/BoardScript.h"
#include "carrom/ShotIntent.h"
#include "carrom/Striker.h"
#include "engine/Object.h"

namespace scenes {

void CancelCue::Update() {
    const BoardScript* b = board.Get();
    const bool weak = b && b->_isDrag && !b->_isComputerTurn && b->striker &&
                      b->striker->getScaleFactor() < carrom::ShotIntent::kCancelStrength;
    m_showing = weak;
    if (pointer) pointer->sprite = weak ? off : live;
    if (!label) return;
    label->SetActive(weak);
    if (!weak) return;
    // Beside the striker across its aim, on the side towards the middle of the
    // board: clear of the pointer and the aim line, and never off the table.
    const engine::Vector2 at = b->striker->GetObject().Position().XY();
    const engine::Vector2 dir = b->striker->GetObject().Up().XY().Normalized();
    engine::Vector2 side{-dir.y, dir.x};
    if (side.SqrLength() == 0) side = {1, 0};
    if (engine::Vector2::Dot(side, b->GetObject().Position().XY() - at) < 0) side = -side;
    const engine::Vector2 spot = at + side * gap;
    label->SetPosition({spot.x, spot.y, label->Position().z});
}

}  // namespace scenes
