#pragma once
// The engine's clocks. `time` is scaled game time; `realTime` runs with the
// frame clock but ignores the time scale. A headless run advances both by a
// fixed frame time, so "real time" waits replay exactly there too.
#include <cstdint>

namespace engine {

struct Time {
    static constexpr float kFixedDeltaTime = 0.02f;          // one physics step
    static constexpr float kMaximumDeltaTime = 1.0f / 3.0f;  // catch-up cap per frame

    double time = 0;      // scaled seconds since start
    double realTime = 0;  // unscaled seconds since start
    float deltaTime = 0;  // of this frame (the fixed step inside FixedUpdate)
    float unscaledDeltaTime = 0;
    float fixedDeltaTime = kFixedDeltaTime;
    float timeScale = 1;
    uint64_t frameCount = 0;
    uint64_t physicsStepCount = 0;
    bool inFixedStep = false;
};

}  // namespace engine
