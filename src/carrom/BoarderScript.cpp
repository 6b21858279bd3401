/*
 * Voices a border hit while a launched shot is in progress. The collision handler sets the
 * source's volume from the other body's speed, then PlaySFX swaps in the clip, provided sound is
 * on and the clip exists.
 */
#include "carrom/BoarderScript.h"

#include "app_state/GS.h"
#include "carrom/BoardScript.h"
#include "carrom/Tags.h"

void BoarderScript::PlaySFX(BorderSoundId sound) {
    const size_t id = SoundIndex(sound);
    GS* gs = GS::Inst();
    if (!gs || !gs->isSound || !_sound) return;
    if (id >= gs->_BoaderHitClips.size()) return;
    _sound->clip = gs->_BoaderHitClips[id];
    _sound->Play();
}

void BoarderScript::OnCollisionEnter2D(const engine::Collision2D& collision) {
    BoardScript* board = BoardScript::Inst();
    if (!board || !board->isAddedForce || !collision.gameObject) return;
    if (collision.gameObject->tag == tags::kBoarder) return;
    // Speed 50 gives volume 0.5; without a rigidbody the previous volume stays.
    if (collision.rigidbody && _sound) _sound->volume = collision.rigidbody->Velocity().Length() / 100.0f;
    PlaySFX(collision.gameObject->tag == tags::kStriker ? BorderSoundId::StrikerHitsBorder
                                                        : BorderSoundId::PieceHitsBorder);
}
