/*
 * Polls the wheel and arrow keys each frame and passes them to the board: a pull under way gets
 * its aim turned, otherwise the striker slides along its baseline. Computer and remote turns are
 * ignored.
 */
#include "carrom/FineAim.h"

#include "carrom/BoardScript.h"
#include "engine/Math.h"
#include "engine/ui/Input.h"
#include "engine/ui/Slider.h"

void FineAim::Update() {
    BoardScript* b = board;
    if (!b || b->_isComputerTurn || b->RemotePlays(b->First_Turn)) return;
    using engine::Input;
    if (b->_isDrag) {
        // Inputs add up: two notches up with Down pressed make 1, a turn of 0.25 degrees.
        const int turns = Input::WheelSteps() + (Input::GetKeyDown(engine::kKeyUp) ? 1 : 0) -
                          (Input::GetKeyDown(engine::kKeyDown) ? 1 : 0);
        if (turns != 0) b->TurnAim(static_cast<float>(turns) * kTurnDegrees);
        return;
    }
    const int slide =
        (Input::GetKeyDown(engine::kKeyRight) ? 1 : 0) - (Input::GetKeyDown(engine::kKeyLeft) ? 1 : 0);
    if (slide == 0 || !b->_isPlayerTurn || !b->_isTurnStarted) return;
    engine::Slider* s = b->First_Turn == 0 ? b->bottomSlider : b->topSlider;
    if (!s || !s->GetObject().ActiveInHierarchy()) return;
    // As a slide by hand: the sweep that clears an overlap then goes back the way it came.
    b->onSliderEvents(0);
    // Clamped to the slider's range: Right at 0.995 gives 1.
    s->SetValue(engine::Clamp01(s->Value() + static_cast<float>(slide) * kSlideStep));
    b->onSliderEvents(1);
}
