/*
 * Waits a random real-time span, then has the global state load the dashboard, or only logs a
 * warning without one.
 */
#include "shell/SplashUI.h"

#include <spdlog/spdlog.h>

#include "platform/Engine.h"
#include "shell/GS.h"
#include "shell/SceneNames.h"

SplashUI* SplashUI::Inst = nullptr;

void SplashUI::Awake() {
    Inst = this;
}

void SplashUI::OnDestroy() {
    // A later instance may have taken the pointer in Awake; it is kept then.
    if (Inst == this) Inst = nullptr;
}

void SplashUI::Start() {
    StartSequence(SplashSequence(), "Splash");
}

engine::Sequence SplashUI::SplashSequence() {
    waitSeconds = engine::Rng().Range(kMinWait, kMaxWait);
    co_await engine::WaitRealtime(waitSeconds);
    if (GS::Inst)
        GS::Inst->LoadNextScene(scenenames::kDashboard);
    else
        spdlog::warn("the splash has no global state to open the dashboard with");
}
