#pragma once
// Spins an object about the chosen axes at a steady rate: `speed` 1 is 100
// degrees a second, a negative speed turns the other way. The rays behind the
// winner's trophy and the glow of the skin in use in the store carry it.
// Only z turns anything on screen; x and y are kept as given.
#include "engine/Component.h"
#include "engine/Math.h"

class Rotate : public engine::Component {
public:
    engine::Vector3 angle{0, 0, 0};  // current world Euler angles, degrees; taken at start
    bool isXAxis = false, isYAxis = false, isZAxis = false;
    float speed = 1;

    void Start() override;
    void Update() override;
    // It turns by the frame: the window keeps drawing while it spins on screen.
    bool WantsFrames() const override { return isZAxis && speed != 0; }
};
