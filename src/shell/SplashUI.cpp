#include "shell/SplashUI.h"

#include <spdlog/spdlog.h>

#include "app_state/GS.h"
#include "app_state/SceneNames.h"
#include "engine/Engine.h"

SplashUI* SplashUI::Inst = nullptr;

void SplashUI::Awake() {
    Inst = this;
}

void SplashUI::OnDestroy() {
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
