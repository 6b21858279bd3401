#pragma once
// The seconds left of a two-player turn, as a number beside the seat's turn
// bar: the bar says roughly, the number exactly. Worked out from the bar's
// fill and the board's tick, shown only while that side's clock runs.
#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/ui/Text.h"

class BoardScript;

namespace scenes {

class TurnClock : public engine::Component {
public:
    engine::Ref<BoardScript> board;
    engine::Text* text = nullptr;
    int side = 0;

    // Whole seconds left for a bar filled `fill`, counted down by `perTick` of
    // fill every `tickSeconds` (a part-second counts as one, so a full bar shows
    // the turn's whole length and 0 only when the time is up).
    static int SecondsLeft(float fill, float perTick, float tickSeconds);
    void Start() override;
    void Update() override;
};

}  // namespace scenes
