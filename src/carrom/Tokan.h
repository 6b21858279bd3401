#pragma once
// A piece on the carrom table (a coin or the queen). Pieces start heavy (mass
// 18) and become light (mass 5) at their first stop during a shot or when they
// come back to the board; the striker reads the mass to tell the two apart.
#include "backends/audio/Audio.h"
#include "backends/physics/Physics2D.h"
#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/Sequence.h"
#include "ids/SoundId.h"

class Tokan final : public engine::Component {
public:
    static constexpr float kHeavyMass = 18.0f;
    static constexpr float kHeavyDrag = 3.0f;
    static constexpr float kLightMass = 5.0f;
    static constexpr float kLightDrag = 2.3f;
    static constexpr float kStopSpeed = 0.3f;  // below this during a shot a piece stops dead
    static constexpr float kSpeedCap = 40.0f;  // above this a piece loses a tenth per step

    engine::Ref<engine::Rigidbody2D> rg;  // empty while the piece lies in a pocket
    engine::SoundSource* _sound = nullptr;
    engine::Ref<engine::Object> nearestPoket;
    bool isMove = false;

    void PlaySFX(TokanSoundId id);
    void ResetTokan();
    float distance() const;
    void tokanInPoket();
    void tokanInPoketMoveTokan();
    void onComplete();

    void Awake() override;
    void FixedUpdate() override;
    void OnCollisionEnter2D(const engine::Collision2D& collision) override;

    engine::CircleCollider2D* Collider() const;

private:
    engine::Sequence MoveTokan();
};
