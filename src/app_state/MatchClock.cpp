/*
 * Numbers each match as its clock starts and remembers the last number whose result was taken, so
 * a second report of the same match gets false.
 */
#include "app_state/MatchClock.h"

#include "engine/Engine.h"

bool MatchClock::recording = true;
double MatchClock::s_startedAt = 0;
uint64_t MatchClock::s_match = 0;
uint64_t MatchClock::s_recorded = 0;

void MatchClock::Start() {
    s_startedAt = engine::GameTime().time;
    ++s_match;
}

double MatchClock::Elapsed() {
    return s_match == 0 ? 0 : engine::GameTime().time - s_startedAt;
}

bool MatchClock::TakeResult() {
    if (s_match == 0) return true;
    if (s_recorded == s_match) return false;
    s_recorded = s_match;
    return true;
}
