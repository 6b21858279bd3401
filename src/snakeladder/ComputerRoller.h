#pragma once
// The computer's hand at the Snake & Ladder board: on a computer's seat it
// taps the die itself once the last throw has settled and a short pause has
// passed, drawn afresh each time so it reads like someone reaching for the
// die, not a metronome. While a pop-up of the board is open (the menu, the
// leave question) it keeps its hands still, and it never throws after a win.
#include <vector>

#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/Object.h"

class ComputerRoller : public engine::Component {
public:
    // The pause before a computer's throw, game seconds, drawn uniformly.
    static constexpr float kPauseMin = 0.6f;
    static constexpr float kPauseMax = 1.3f;

    // Scene data: objects that, while shown, hold the computer's throw.
    std::vector<engine::Ref<engine::Object>> holdWhileShown;

    int Throws() const { return m_throws; }
    // The pause drawn for the next throw (tests and the harness).
    float Pause() const { return m_pause; }

    void Start() override;
    void Update() override;

private:
    bool Held() const;
    void DrawPause();
    float m_waited = 0;
    float m_pause = kPauseMin;
    int m_throws = 0;
};
