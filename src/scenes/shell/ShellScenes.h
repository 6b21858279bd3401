#pragma once
// The app's own screens: the splash (the first scene), the dashboard, and the
// templates of the settings and rate-us pop-ups that GS holds.
#include "engine/Engine.h"

namespace scenes {

void BuildSplash(engine::Engine& eng);
void BuildDashboard(engine::Engine& eng);

// Pop-up templates: each builds a fresh copy under the parent it is given.
engine::Object* BuildSettingsPopup(engine::Object* parent);
engine::Object* BuildRateUsPopup(engine::Object* parent);
engine::Object* BuildStatisticsPopup(engine::Object* parent);
// The busy overlay that survives every scene (hidden until asked for).
engine::Object* BuildPreloader(engine::Engine& eng);

}  // namespace scenes
