#include "snakeladder/ComputerRoller.h"

#include "engine/Engine.h"
#include "snakeladder/Dice.h"
#include "snakeladder/GameControl.h"

void ComputerRoller::Start() {
    DrawPause();
}

void ComputerRoller::DrawPause() {
    m_waited = 0;
    m_pause = engine::Rng().Range(kPauseMin, kPauseMax);
}

bool ComputerRoller::Held() const {
    for (const auto& o : holdWhileShown)
        if (const engine::Object* shown = o.Get(); shown && shown->ActiveInHierarchy()) return true;
    return false;
}

void ComputerRoller::Update() {
    Dice* die = Dice::Inst();
    if (!die || GameControl::gameOver() || !GameControl::IsComputerSeat(Dice::whosTurn())) return;
    // The pause counts from the moment the board is still: a roll, a walk or
    // an open pop-up starts it again.
    if (die->Busy() || Held()) {
        m_waited = 0;
        return;
    }
    m_waited += engine::GameTime().deltaTime;
    if (m_waited < m_pause) return;
    die->ComputerTap();
    ++m_throws;
    DrawPause();
}
