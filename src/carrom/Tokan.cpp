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

void Tokan::FixedUpdate() {
    engine::Rigidbody2D* body = rg.Get();
    if (!body) return;
    BoardScript* board = BoardScript::Inst;
    engine::Vector2 v = body->Velocity();
    float speed = v.Length();
    if (speed == 0.0f) {
        bool wasMoving = isMove;
        isMove = false;
        // A piece brought to an exact standstill by a contact would otherwise never
        // report its stop, and a shot waiting for it would never resolve.
        if (wasMoving && board && board->isAddedForce) board->ChangeTurn();
    }
    if (board && board->isAddedForce && speed > 0.0f) {
        if (speed < kStopSpeed) {
            body->SetMass(kLightMass);
            body->SetDrag(kLightDrag);
            body->SetVelocity({0, 0});
            isMove = false;
            board->ChangeTurn();
            return;
        }
        isMove = true;
    }
    if (speed > kSpeedCap) body->SetVelocity(v - v * 0.1f);
}

void Tokan::OnCollisionEnter2D(const engine::Collision2D& collision) {
    BoardScript* board = BoardScript::Inst;
    if (!board || !board->isAddedForce || !collision.gameObject) return;
    if (!tags::IsPiece(collision.gameObject->tag)) return;  // striker and borders voice their own contacts
    engine::Rigidbody2D* body = rg.Get();
    if (_sound) _sound->volume = body ? body->Velocity().Length() / 100.0f : 0.0f;
    PlaySFX(TokanSoundId::PieceHitsPiece);
}

void Tokan::PlaySFX(TokanSoundId sound) {
    const size_t id = SoundIndex(sound);
    GS* gs = GS::Inst;
    if (!gs || !gs->isSound || !_sound) return;
    if (id >= gs->_TokanClips.size()) return;
    BoardScript* board = BoardScript::Inst;
    if (sound == TokanSoundId::PieceHitsPiece && rg && board && board->isAddedForce && _sound->volume > 0.4f)
        _sound->volume = 0.4f;
    _sound->clip = gs->_TokanClips[id];
    _sound->Play();
}

void Tokan::ResetTokan() {
    engine::Object& o = GetObject();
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
    o.SetLocalScale(engine::Vector3::One());
}

float Tokan::distance() const {
    engine::Object* p = nearestPoket.Get();
    if (!p) return 0;
    return engine::Vector3::Distance(GetObject().Position(), p->Position());
}

void Tokan::tokanInPoket() {
    if (auto* c = Collider()) c->SetEnabled(false);
    if (auto* body = rg.Get()) {
        body->SetEnabled(false);  // out of the simulation now; the component goes at the end of the frame
        body->Destroy();
    }
    rg.Reset();
}

void Tokan::tokanInPoketMoveTokan() {
    StartSequence(MoveTokan(), "MoveTokan");
}

engine::Sequence Tokan::MoveTokan() {
    co_await engine::WaitRealtime(engine::Rng().Range(0.5f, 1.0f));
    BoardScript* board = BoardScript::Inst;
    GS* gs = GS::Inst;
    if (!board) co_return;
    engine::Object& o = GetObject();
    bool topPlays = board->First_Turn == 1;
    engine::Object* dest = nullptr;
    if (gs && gs->Mode == GameMode::FreeStyle)
        dest = topPlays ? board->topRef : board->bottomRef;
    else if (o.tag == tags::kKingTokan)
        dest = topPlays ? board->topKingRef : board->bottomKingRef;
    else
        dest = o.tag == tags::kBottomTokan ? board->bottomRef : board->topRef;
    if (!dest) co_return;
    engine::Tweens().Move(&o, dest->Position(), 0.5f).OnComplete([self = engine::Ref<Tokan>(this)] {
        if (Tokan* t = self.Get()) t->onComplete();
    });
    engine::Tweens().PunchScale(&o, {1.5f, 1.5f, 1.5f}, 0.3f);
}

void Tokan::onComplete() {
    GS* gs = GS::Inst;
    if (gs && gs->Mode == GameMode::FreeStyle)
        engine::Tweens().Scale(&GetObject(), engine::Vector3::Zero(), 0.2f);
    if (BoardScript* board = BoardScript::Inst) {
        board->updateScore();
        board->displayWinner();
    }
}
