/*
 * Runs the splash as a sequence begun in Start, which draws a wait, sleeps it out and has GS load
 * the dashboard.
 */
#include "shell/SplashUI.h"

#include <spdlog/spdlog.h>

#include "app_state/GS.h"
#include "app_state/SceneNames.h"
#include "engine/Engine.h"

void SplashUI::Awake() {
    engine::Current<SplashUI>::Set(*this);
}

void SplashUI::OnDestroy() {
    engine::Current<SplashUI>::Clear(*this);
}

void SplashUI::Start() {
    StartSequence(SplashSequence(), "Splash");
}

engine::Sequence SplashUI::SplashSequence() {
    // Kept in the member before the wait begins, so it is readable while the splash shows.
    waitSeconds = engine::Rng().Range(kMinWait, kMaxWait);
    co_await engine::WaitRealtime(waitSeconds);
    if (GS::Inst())
        GS::Inst()->LoadNextScene(scenenames::kDashboard);
    else
        spdlog::warn("the splash has no global state to open the dashboard with");
}
