#pragma once
// A border of the board: it voices the knocks of bodies that hit it during a shot.
#include "backends/audio/Audio.h"
#include "backends/physics/Physics2D.h"
#include "engine/Component.h"
#include "ids/SoundId.h"

class BoarderScript : public engine::Component {
public:
    engine::SoundSource* _sound = nullptr;
    void PlaySFX(BorderSoundId id);
    void OnCollisionEnter2D(const engine::Collision2D& collision) override;
};
