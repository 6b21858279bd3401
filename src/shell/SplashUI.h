#pragma once
// The first scene's controller: shows the splash for a moment, then opens the
// dashboard. The wait is drawn afresh each launch (1 to 2 real seconds) so the
// splash never feels like a fixed loading bar, and it runs on the real-time
// clock so a changed time scale cannot stretch or skip it.
#include "engine/Component.h"
#include "engine/Current.h"
#include "engine/Sequence.h"

class SplashUI : public engine::Component {
public:
    static SplashUI* Inst() { return engine::Current<SplashUI>::Get(); }

    static constexpr float kMinWait = 1.0f;  // seconds, both ends possible
    static constexpr float kMaxWait = 2.0f;

    // The wait drawn at start (tests and the start-up log read it).
    float waitSeconds = 0;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    engine::Sequence SplashSequence();
};
