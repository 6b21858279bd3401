#include "carrom/CornerPocket.h"

#include <spdlog/spdlog.h>

#include "carrom/BoardScript.h"
#include "carrom/Striker.h"
#include "carrom/Tags.h"
#include "carrom/Tokan.h"
#include "engine/Engine.h"

void CornerPocket::OnTriggerEnter2D(engine::Collider2D& other) {
    BoardScript* board = BoardScript::Inst;
    if (!board) return;
    engine::Object& o = other.GetObject();
    engine::Vector3 at = GetObject().Position();
    engine::Ref<CornerPocket> self(this);

    if (tags::IsPiece(o.tag)) {
        Tokan* tokan = o.GetComponent<Tokan>();
        if (!tokan) return;
        board->OnPieceDropped(&o);
        spdlog::debug("{} drops at {:.3f} (moving {}, shot {}, resolved {}, speed {})", o.name,
                      engine::GameTime().time, tokan->isMove, board->isAddedForce, board->_isChangeTurn,
                      tokan->rg ? tokan->rg->Velocity().Length() : -1.0f);
        tokan->tokanInPoket();
        engine::Tweens().Move(&o, at, kDropSeconds);
        engine::Ref<Tokan> piece(tokan);
        engine::Tweens().Scale(&o, {0.9f, 0.9f, 0.9f}, kDropSeconds).OnComplete([self, piece] {
            if (self && piece) self->OnCompleteTokanAnim(piece.Get());
        });
        o.SetAsLastSibling();
        other.SetEnabled(false);
    } else if (o.tag == tags::kStriker) {
        Striker* striker = o.GetComponent<Striker>();
        if (!striker) return;
        striker->isAddedForce = false;
        if (striker->rb) striker->rb->SetVelocity({0, 0});
        engine::Tweens().Move(&o, at, kDropSeconds);
        engine::Tweens().Scale(&o, {0.8f, 0.8f, 0.8f}, kDropSeconds).OnComplete([self] {
            if (self) self->OnCompleteStrikerAnim();
        });
        if (engine::Object* anchor = o.Parent()) anchor->SetAsLastSibling();
        other.SetEnabled(false);
    }
}

void CornerPocket::OnCompleteTokanAnim(Tokan* tokan) {
    tokan->PlaySFX(TokanSoundId::PiecePocketed);
    tokan->isMove = false;
    if (BoardScript::Inst) BoardScript::Inst->ChangeTurn();
}

void CornerPocket::OnCompleteStrikerAnim() {
    Striker* striker = BoardScript::Inst ? BoardScript::Inst->striker : Striker::Inst;
    if (!striker) return;
    striker->PlaySFX(SoundId::StrikerPocketed);
    striker->isMove = false;
    striker->isFoul = true;
    striker->isAddedForce = false;
    if (BoardScript::Inst) BoardScript::Inst->ChangeTurn();
}
