#pragma once
// Keeps a shot where the player aimed it. A finger or a mouse lifting off
// twitches a few pixels in the last moment before the release, and at a short
// pull a few pixels turn the shot by degrees. So the release aims by where
// the pointer stood a moment before (kSettleSeconds), when the player was
// looking at the aim, as long as it has stayed within a few pixels of there
// since (kDeadZonePixels); a pointer that moved further meant it, and the
// release aims by where it is.
#include <deque>

#include "engine/Math.h"

namespace carrom {

class SteadyAim {
public:
    static constexpr double kSettleSeconds = 0.07;  // about four frames at 60 a second
    static constexpr float kDeadZonePixels = 6.0f;

    // A drag begins, or the pointer moved during it: where it is, when.
    void Begin(double time, engine::Vector2 pointer);
    void Track(double time, engine::Vector2 pointer);
    // Where the release at `pointer` should aim from.
    engine::Vector2 AtRelease(double time, engine::Vector2 pointer) const;

private:
    struct Sample {
        double time;
        engine::Vector2 pointer;
    };
    // Every sample of the last kSettleSeconds and the newest one before them.
    std::deque<Sample> m_samples;
};

}  // namespace carrom
