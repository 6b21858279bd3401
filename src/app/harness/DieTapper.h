#pragma once
// Taps the Snake & Ladder die through the event system whenever it is ready,
// after a short pause, as the people round the device would: `--demo` on the
// board scene plays a game to watch (and to take screenshots of). Without a
// die in the scene it does nothing.
#include "engine/Component.h"

class DieTapper : public engine::Component {
public:
    float pauseSeconds = 0.7f;  // game seconds between a settled throw and the next tap

    void Update() override;
    int Taps() const { return m_taps; }

private:
    float m_idle = 0;
    bool m_pressed = false;
    int m_taps = 0;
};
