/*
 * Ties the striker object to the table, the board and the aim display. Physics events on the
 * object are passed to the table and the board as they come, while whether the striker is live or
 * moving is asked of the table and not stored here. The aim calls only draw; they launch nothing.
 */
#include "carrom/Striker.h"

#include "app_state/GS.h"
#include "carrom/BoardScript.h"
#include "carrom/Tags.h"
#include "carrom/Tokan.h"
#include "engine/Engine.h"

void Striker::Awake() {
    engine::Current<Striker>::Set(*this);
}

void Striker::Start() {
    _sound = GetObject().GetComponent<engine::SoundSource>();
    _strikerRect = &GetObject();
}

void Striker::OnDestroy() {
    engine::Current<Striker>::Clear(*this);
}

engine::CircleCollider2D* Striker::Collider() const {
    return GetObject().GetComponent<engine::CircleCollider2D>();
}

// Silent when sound is off, when Start has not yet found the sound source, or when there is no
// clip at that index.
void Striker::PlaySFX(SoundId sound) {
    const size_t id = SoundIndex(sound);
    GS* gs = GS::Inst();
    if (!gs || !gs->isSound || !_sound) return;
    if (id >= gs->_Clips.size()) return;
    _sound->clip = gs->_Clips[id];
    _sound->Play();
}

void Striker::FixedUpdate() {
    // The short aim line lives only while the touch that began on the striker lasts.
    if (engine::Input::TouchCount() == 0) {
        isStrickerTap = false;
        if (_lineRender) _lineRender->SetPositionCount(0);
    } else if (!isStrickerTap) {
        if (_lineRender) _lineRender->SetPositionCount(0);
    }

    // Volume follows speed while the shot is live: a speed of 30 gives 0.3.
    if (isAddedForce() && rb && _sound) _sound->volume = rb->Velocity().Length() / 100.0f;
}

void Striker::Pocketed() {
    PlaySFX(SoundId::StrikerPocketed);
    isFoul = true;
}

void Striker::OnCollisionEnter2D(const engine::Collision2D& collision) {
    if (!collision.gameObject || !tags::IsPiece(collision.gameObject->tag)) return;
    if (table) table->StrikerTouched(*collision.gameObject);
    PlaySFX(SoundId::StrikerHitsPiece);
}

// Stay events repeat while an overlap lasts, so after the striker leaves one of two pieces the
// other sets the marker again.
void Striker::OnTriggerStay2D(engine::Collider2D& other) {
    if (!tags::IsPiece(other.GetObject().tag)) return;
    if (disabledImg) disabledImg->SetActive(true);
    if (BoardScript::Inst()) BoardScript::Inst()->OnStrikerOverlap(true);
}

void Striker::OnTriggerExit2D(engine::Collider2D& other) {
    if (!tags::IsPiece(other.GetObject().tag)) return;
    if (disabledImg && !isAddedForce()) disabledImg->SetActive(false);
    if (BoardScript::Inst()) BoardScript::Inst()->OnStrikerOverlap(false);
}

// Keeps the value as given but draws it clamped. With the default ranges 0.5 scales the ring to
// 1.5 and makes the pointer 150 high; 1.3 draws like 1, at 2 and 300, while getScaleFactor still
// returns 1.3.
void Striker::indicateDirection(float value) {
    _scaleFactor = value;
    float t = engine::Clamp01(value);
    if (strikerRotaterRect) {
        strikerRotaterRect->SetActive(true);
        float k = strikerRange[0] + (strikerRange[1] - strikerRange[0]) * t;
        strikerRotaterRect->SetLocalScale({k, k, k});
    }
    if (pointIndicatorRect) {
        pointIndicatorRect->SetActive(true);
        if (auto* g = pointIndicatorRect->GetComponent<engine::Graphic>())
            g->size = {55, indicatorRange[0] + (indicatorRange[1] - indicatorRange[0]) * t};
    }
    if (_lineRender && _linePoint) {
        engine::Vector3 q = _linePoint->Position();
        engine::Vector3 r = q + _linePoint->Up().Normalized() * 1.5f;
        _lineRender->SetPositionCount(2);
        _lineRender->SetPosition(0, {q.x, q.y, 89});
        _lineRender->SetPosition(1, {r.x, r.y, 89});
    }
}

void Striker::disableIndication() {
    if (strikerRotaterRect) strikerRotaterRect->SetActive(false);
    if (pointIndicatorRect) pointIndicatorRect->SetActive(false);
}
