/*
 * Shows and hides one overlay object, which stays across scene loads and is reachable through
 * Inst() from Awake until OnDestroy.
 */
#include "shell/Preloader.h"

void Preloader::Awake() {
    GetObject().DontDestroyOnLoad();
    engine::Current<Preloader>::Set(*this);
    child = &GetObject();
}

void Preloader::OnDestroy() {
    engine::Current<Preloader>::Clear(*this);
}

void Preloader::PreloaderOnOff(bool isOn) {
    GetObject().SetAsLastSibling();
    GetObject().SetLocalScale(isOn ? engine::Vector3::One() : engine::Vector3::Zero());
    // Null before Awake; then only the scale changes.
    if (child) child->SetActive(isOn);
}

void Preloader::HidePreloaderAfterTime() {
    PreloaderOnOff(false);
}
