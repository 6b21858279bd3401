/*
 * Keeps the overlay reachable through Inst and shows or hides it by sibling order, scale and
 * active state.
 */
#include "shell/Preloader.h"

Preloader* Preloader::Inst = nullptr;

void Preloader::Awake() {
    GetObject().DontDestroyOnLoad();
    Inst = this;
    child = &GetObject();
}

void Preloader::OnDestroy() {
    // A newer instance may already hold Inst and must keep it.
    if (Inst == this) Inst = nullptr;
}

void Preloader::PreloaderOnOff(bool isOn) {
    GetObject().SetAsLastSibling();
    GetObject().SetLocalScale(isOn ? engine::Vector3::One() : engine::Vector3::Zero());
    if (child) child->SetActive(isOn);
}

void Preloader::HidePreloaderAfterTime() {
    PreloaderOnOff(false);
}
