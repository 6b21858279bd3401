#pragma once
// The opening and closing sound of a pop-up, played on the pop-up's own
// source. The source follows the sound switch: with sound off a pop-up opens
// silently like everything else. The shell's pop-ups and Snake & Ladder's
// mode pop-up share it, so it lives below both.
#include "app_state/GS.h"
#include "backends/audio/Audio.h"

inline void PlayPopupSound(engine::SoundSource* source, bool opening) {
    GS* gs = GS::Inst();
    if (!source || !gs) return;
    const size_t id = SoundIndex(opening ? SoundId::PopUpOpens : SoundId::PopUpCloses);
    if (id >= gs->_Clips.size()) return;
    source->clip = gs->_Clips[id];
    source->mute = !gs->isSound;
    source->Play();
}
