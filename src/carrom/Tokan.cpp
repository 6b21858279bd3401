/*
 * Runs a piece's contact sound, its way off the table and its way back. Going into a pocket
 * empties rg; a separate sequence then waits, flies the piece to its tray and, on landing, has the
 * board update the score and check for a winner. ResetTokan reverses this, and an empty rg is its
 * sign that a new body is needed.
 */
#include "carrom/Tokan.h"

#include "app_state/GS.h"
#include "carrom/BoardScript.h"
#include "carrom/Striker.h"
#include "carrom/Tags.h"
#include "engine/Engine.h"

void Tokan::Awake() {
    rg.Reset(GetObject().GetComponent<engine::Rigidbody2D>());
    _sound = GetObject().GetComponent<engine::SoundSource>();
    if (auto* body = rg.Get()) {
        body->SetMass(kHeavyMass);
        body->SetDrag(kHeavyDrag);
    }
}

engine::CircleCollider2D* Tokan::Collider() const {
    return GetObject().GetComponent<engine::CircleCollider2D>();
}

void Tokan::OnCollisionEnter2D(const engine::Collision2D& collision) {
    if (!table || !table->ShotLive() || !collision.gameObject) return;
    if (!tags::IsPiece(collision.gameObject->tag)) return;  // striker and borders voice their own contacts
    engine::Rigidbody2D* body = rg.Get();
    // Louder with speed: 25 units per second gives 0.25, while 60 gives 0.6, which PlaySFX cuts to
    // 0.4 during a live shot.
    if (_sound) _sound->volume = body ? body->Velocity().Length() / 100.0f : 0.0f;
    PlaySFX(TokanSoundId::PieceHitsPiece);
}

void Tokan::PlaySFX(TokanSoundId sound) {
    const size_t id = SoundIndex(sound);
    GS* gs = GS::Inst();
    if (!gs || !gs->isSound || !_sound) return;
    if (id >= gs->_TokanClips.size()) return;
    if (sound == TokanSoundId::PieceHitsPiece && rg && table && table->ShotLive() && _sound->volume > 0.4f)
        _sound->volume = 0.4f;
    _sound->clip = gs->_TokanClips[id];
    _sound->Play();
}

void Tokan::ResetTokan() {
    engine::Object& o = GetObject();
    // Only a piece that lost its body gets a new, light one; a piece that still has its body keeps
    // its present mass and drag.
    if (!rg) {
        auto* body = o.AddComponent<engine::Rigidbody2D>();
        body->SetMass(kLightMass);
        body->SetDrag(kLightDrag);
        body->SetGravityScale(0);
        body->SetCollisionDetection(engine::CollisionDetectionMode2D::Discrete);
        body->SetFreezeRotation(true);  // pieces keep their pictures upright
        rg.Reset(body);
    }
    if (auto* c = Collider()) c->SetEnabled(true);
    o.SetLocalPosition(returnSpot);
    // Undoes the shrink to zero that onComplete starts in FreeStyle.
    o.SetLocalScale(engine::Vector3::One());
    if (table) table->PieceReturned(tableIndex);
}

float Tokan::distance() const {
    // With no pocket assigned the result is 0, the same as lying exactly on one.
    engine::Object* p = nearestPoket.Get();
    if (!p) return 0;
    return engine::Vector3::Distance(GetObject().Position(), p->Position());
}

void Tokan::tokanInPoket() {
    if (table) {
        table->TakeOff(tableIndex);
    } else {
        if (auto* c = Collider()) c->SetEnabled(false);
        if (auto* body = rg.Get()) {
            body->SetEnabled(false);
            body->Destroy();
        }
    }
    rg.Reset();
}

void Tokan::tokanInPoketMoveTokan() {
    StartSequence(MoveTokan(), "MoveTokan");
}

engine::Sequence Tokan::MoveTokan() {
    co_await engine::WaitRealtime(engine::Rng().Range(0.5f, 1.0f));
    BoardScript* board = BoardScript::Inst();
    GS* gs = GS::Inst();
    if (!board) co_return;
    engine::Object& o = GetObject();
    // The side in turn decides the tray for the queen and for every FreeStyle piece; otherwise a
    // coloured piece goes by its own tag.
    bool topPlays = board->First_Turn == 1;
    engine::Object* dest = nullptr;
    if (gs && gs->Mode == GameMode::FreeStyle)
        dest = topPlays ? board->topRef : board->bottomRef;
    else if (o.tag == tags::kKingTokan)
        dest = topPlays ? board->topKingRef : board->bottomKingRef;
    else
        dest = o.tag == tags::kBottomTokan ? board->bottomRef : board->topRef;
    if (!dest) co_return;
    // The Ref guards against the piece being destroyed before the flight ends.
    engine::Tweens().Move(&o, dest->Position(), 0.5f).OnComplete([self = engine::Ref<Tokan>(this)] {
        if (Tokan* t = self.Get()) t->onComplete();
    });
    // At 0.3 s this ends before the 0.5 s flight, so it does not overlap the FreeStyle shrink.
    engine::Tweens().PunchScale(&o, {1.5f, 1.5f, 1.5f}, 0.3f);
}

void Tokan::onComplete() {
    GS* gs = GS::Inst();
    if (gs && gs->Mode == GameMode::FreeStyle)
        engine::Tweens().Scale(&GetObject(), engine::Vector3::Zero(), 0.2f);
    if (BoardScript* board = BoardScript::Inst()) {
        board->updateScore();
        board->displayWinner();
    }
}
