#pragma once
// One of the four corner pockets: a trigger that hands whatever enters it to
// the table (which takes pieces and the striker off), and shows the drop with
// a short animation.
#include "backends/physics/Physics2D.h"
#include "engine/Component.h"

class Tokan;
namespace carrom {
class Table;
}

class CornerPocket : public engine::Component {
public:
    static constexpr float kDropSeconds = 0.2f;

    carrom::Table* table = nullptr;  // the table it is a pocket of, and its place there
    int tableIndex = -1;

    void OnTriggerEnter2D(engine::Collider2D& other) override;
    void OnCompleteTokanAnim(Tokan* tokan);
    void OnCompleteStrikerAnim();
};
