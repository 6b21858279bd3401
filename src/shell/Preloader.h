#pragma once
// The busy overlay: a full-screen veil with a spinner that can be shown over
// any screen while something loads. It survives scene loads, like GS, so one
// overlay serves every scene.
#include "engine/Component.h"
#include "engine/Current.h"
#include "engine/Object.h"

class Preloader : public engine::Component {
public:
    static Preloader* Inst() { return engine::Current<Preloader>::Get(); }

    engine::Object* child = nullptr;  // switched on and off with the overlay (its own object)

    // Shows the overlay above its siblings, or hides it.
    void PreloaderOnOff(bool isOn);
    // Hides it; no argument, so it can be a delayed call.
    void HidePreloaderAfterTime();

    void Awake() override;
    void OnDestroy() override;
};
