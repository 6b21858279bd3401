#pragma once
// The desktop's fine control of a shot. While the player pulls, the mouse
// wheel and the Up/Down arrows turn the aim in small steps (Up and the wheel
// away from the player anticlockwise, Down and the wheel towards them
// clockwise) on top of where the pointer puts it, so a cut can be set finer
// than a mouse's pixel allows. While the striker is being placed, Left/Right
// slide it along its baseline, as the slider does. Only for a seat a person
// plays here, on its turn.
#include "engine/Component.h"

class BoardScript;

class FineAim : public engine::Component {
public:
    static constexpr float kTurnDegrees = 0.25f;  // a press or a wheel notch
    static constexpr float kSlideStep = 0.01f;    // of the baseline, a press (held keys repeat)

    BoardScript* board = nullptr;

    void Update() override;
};
