#pragma once
// The back button's owner while its object is active. A screen or a pop-up
// adds one with the handler that closes or leaves it; while enabled it sits on
// the event system's back stack (the newest on top), and Esc runs only the top
// handler. A pop-up that opens over a screen therefore takes Esc from it, and
// gives it back when it closes. Opening also takes the pointer: a press or an
// aim under way when the pop-up appears is cancelled, never released under it.
#include <cstdint>
#include <functional>

#include "engine/Component.h"

namespace engine {

class BackHandler : public Component {
public:
    std::function<void()> onBack;
    // Whether opening cancels a press under way (a pop-up that holds the
    // input); false for a hint that only lies over the table.
    bool takesPointer = true;

    void OnEnable() override;
    void OnDisable() override;
    bool Registered() const { return m_token != 0; }

private:
    uint64_t m_token = 0;  // our place on the back stack; 0 when not on it
};

}  // namespace engine
