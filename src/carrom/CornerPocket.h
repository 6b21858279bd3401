#pragma once
// One of the four corner pockets: a trigger that takes pieces, the queen and
// the striker off the table with a short drop animation.
#include "backends/physics/Physics2D.h"
#include "engine/Component.h"

class Tokan;

class CornerPocket : public engine::Component {
public:
    static constexpr float kDropSeconds = 0.2f;

    void OnTriggerEnter2D(engine::Collider2D& other) override;
    void OnCompleteTokanAnim(Tokan* tokan);
    void OnCompleteStrikerAnim();
};
