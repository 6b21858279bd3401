#pragma once
// When the carrom match on screen began, for the statistics: the match
// scene carries one, and its start is the match's start (a restart loads the
// scene again, so starts the clock again). It also lets the record take each
// match once, however often the board announces its winner.
#include <cstdint>

#include "engine/Component.h"

class MatchClock : public engine::Component {
public:
    // Off while the harness plays matches that are nobody's.
    static bool recording;

    void Start() override;

    // Game seconds since the match on screen began; 0 without a match clock.
    static double Elapsed();
    // True once per match: the first report of its end. Without a clock
    // (a board built alone) every report counts.
    static bool TakeResult();

private:
    static double s_startedAt;
    static uint64_t s_match;     // matches begun so far
    static uint64_t s_recorded;  // the last of them whose result was taken
};
