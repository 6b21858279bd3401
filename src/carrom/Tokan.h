#pragma once
// A piece on the carrom table (a coin or the queen): its picture, sounds and
// flights. How it moves is the table's (carrom/Table.h): pieces start heavy
// and become light at their first stop during a shot or when they come back
// to the board; the striker reads the mass to tell the two apart.
#include "backends/audio/Audio.h"
#include "backends/physics/Physics2D.h"
#include "carrom/Table.h"
#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/Sequence.h"
#include "ids/SoundId.h"

class Tokan final : public engine::Component {
public:
    static constexpr float kHeavyMass = carrom::Table::kHeavyMass;
    static constexpr float kHeavyDrag = carrom::Table::kHeavyDrag;
    static constexpr float kLightMass = carrom::Table::kLightMass;
    static constexpr float kLightDrag = carrom::Table::kLightDrag;

    engine::Ref<engine::Rigidbody2D> rg;  // empty while the piece lies in a pocket
    engine::SoundSource* _sound = nullptr;
    engine::Ref<engine::Object> nearestPoket;
    carrom::Table* table = nullptr;  // the table it lies on, and its place there
    int tableIndex = -1;
    // Where it lands when a penalty or the rules put it back (under its parent,
    // the ring): the centre, or the free spot nearest to it.
    engine::Vector3 returnSpot;

    // Moving, or dropping into a pocket and not yet shown there.
    bool isMove() const { return table && table->PieceMoving(tableIndex); }

    void PlaySFX(TokanSoundId id);
    void ResetTokan();
    float distance() const;
    void tokanInPoket();
    void tokanInPoketMoveTokan();
    void onComplete();

    void Awake() override;
    void OnCollisionEnter2D(const engine::Collision2D& collision) override;

    engine::CircleCollider2D* Collider() const;

private:
    engine::Sequence MoveTokan();
};
