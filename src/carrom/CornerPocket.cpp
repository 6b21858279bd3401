/*
 * Takes a body that touches the pocket in two stages. The table first decides what was taken, and
 * a piece or the striker then slides to the pocket's centre while shrinking. Only when the
 * shrinking ends does the sound play or the striker get told, and the table hears through
 * DropShown that the drop has been shown.
 */
#include "carrom/CornerPocket.h"

#include <spdlog/spdlog.h>

#include "carrom/Striker.h"
#include "carrom/Table.h"
#include "carrom/Tags.h"
#include "carrom/Tokan.h"
#include "engine/Engine.h"

void CornerPocket::OnTriggerEnter2D(engine::Collider2D& other) {
    if (!table) return;
    engine::Object& o = other.GetObject();
    const engine::Vector3 at = GetObject().Position();
    // The tween callbacks run after this call has returned, so they test a Ref instead of using a
    // raw pointer to an object that may be destroyed by then.
    engine::Ref<CornerPocket> self(this);

    switch (table->PocketTouched(tableIndex, other)) {
        case carrom::Table::Took::Piece: {
            Tokan* tokan = o.GetComponent<Tokan>();
            spdlog::debug("{} drops at {:.3f}", o.name, engine::GameTime().time);
            engine::Tweens().Move(&o, at, kDropSeconds);
            engine::Ref<Tokan> piece(tokan);
            engine::Tweens().Scale(&o, {0.9f, 0.9f, 0.9f}, kDropSeconds).OnComplete([self, piece] {
                if (self && piece) self->OnCompleteTokanAnim(piece.Get());
            });
            o.SetAsLastSibling();
            break;
        }
        case carrom::Table::Took::Striker:
            engine::Tweens().Move(&o, at, kDropSeconds);
            engine::Tweens().Scale(&o, {0.8f, 0.8f, 0.8f}, kDropSeconds).OnComplete([self] {
                if (self) self->OnCompleteStrikerAnim();
            });
            if (engine::Object* anchor = o.Parent()) anchor->SetAsLastSibling();
            break;
        case carrom::Table::Took::Nothing:
            break;
    }
}

void CornerPocket::OnCompleteTokanAnim(Tokan* tokan) {
    tokan->PlaySFX(TokanSoundId::PiecePocketed);
    if (table) table->DropShown(tokan->tableIndex);
}

void CornerPocket::OnCompleteStrikerAnim() {
    if (!table) return;
    if (Striker* striker = Striker::Inst()) striker->Pocketed();
    // Index -1 marks the striker's drop; a piece reports its own tableIndex.
    table->DropShown(-1);
}
