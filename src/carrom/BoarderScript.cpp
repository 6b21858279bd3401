#include "carrom/BoarderScript.h"

#include "carrom/BoardScript.h"
#include "shell/GS.h"

void BoarderScript::PlaySFX(int id) {
    GS* gs = GS::Inst;
    if (!gs || !gs->isSound || !_sound) return;
    if (id < 0 || static_cast<size_t>(id) >= gs->_BoaderHitClips.size()) return;
    _sound->clip = gs->_BoaderHitClips[static_cast<size_t>(id)];
    _sound->Play();
}

void BoarderScript::OnCollisionEnter2D(const engine::Collision2D& collision) {
    BoardScript* board = BoardScript::Inst;
    if (!board || !board->isAddedForce || !collision.gameObject) return;
    if (collision.gameObject->tag == "boarder") return;
    if (collision.rigidbody && _sound) _sound->volume = collision.rigidbody->Velocity().Length() / 100.0f;
    PlaySFX(collision.gameObject->tag == "Striker" ? 0 : 1);
}
