#include "scenes/carrom/TurnClock.h"

#include <cmath>
#include <string>
#include <utility>

#include "carrom/BoardScript.h"

namespace scenes {

namespace {
// The fill lost tick by tick is summed in floats: a hair above a whole
// second is the same second.
constexpr float kTickSlack = 1e-3f;
}  // namespace

int TurnClock::SecondsLeft(float fill, float perTick, float tickSeconds) {
    if (!(fill > 0) || !(perTick > 0) || !(tickSeconds > 0)) return 0;
    const float seconds = fill / perTick * tickSeconds;
    return static_cast<int>(std::ceil(seconds - kTickSlack));
}

void TurnClock::Start() {
    if (text) text->GetObject().SetActive(false);
}

void TurnClock::Update() {
    const BoardScript* b = board.Get();
    if (!b || !text) return;
    // The clock runs as the repeating tick of a two-player turn: no tick, no number.
    const bool running = b->First_Turn == side && b->IsInvoking(BoardScript::kTurnTimer);
    engine::Object& o = text->GetObject();
    if (o.ActiveSelf() != running) o.SetActive(running);
    if (!running) return;
    std::string shown = std::to_string(SecondsLeft(b->match().Clock(side), b->decreaseDegree, b->reateTime));
    if (text->text != shown) text->text = std::move(shown);
}

}  // namespace scenes
