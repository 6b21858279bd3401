/*
 * Plays the people's turns at the die by pressing its place on the screen and lifting on the next
 * Update. A press goes out once the die has stood ready for pauseSeconds of game time.
 */
#include "app/harness/DieTapper.h"

#include "engine/Engine.h"
#include "engine/Object.h"
#include "engine/ui/Camera.h"
#include "engine/ui/EventSystem.h"
#include "snakeladder/Dice.h"
#include "snakeladder/GameControl.h"

void DieTapper::Update() {
    engine::EventSystem* input = engine::EventSystem::Current();
    engine::Camera* cam = engine::Camera::Main();
    Dice* die = Dice::Inst();
    if (!input || !cam || !die) return;
    const engine::Vector2 at = cam->WorldToScreenPoint(die->GetObject().Position()).XY();
    if (m_pressed) {  // a finger lifts the frame after it pressed
        input->PointerUp(at);
        m_pressed = false;
        return;
    }
    // The computer's seats throw by themselves.
    if (GameControl::gameOver() || die->Busy() || GameControl::IsComputerSeat(Dice::whosTurn())) {
        // A busy die or a computer's turn restarts the pause, so only unbroken readiness counts.
        m_idle = 0;
        return;
    }
    m_idle += engine::GameTime().deltaTime;
    if (m_idle < pauseSeconds) return;
    m_idle = 0;
    input->PointerDown(at);
    m_pressed = true;
    ++m_taps;
}
