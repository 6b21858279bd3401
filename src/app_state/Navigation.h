#pragma once
// Where the app goes next: the pop-up templates any screen may open and the
// scene change under way. GS carries the change out (LoadNextScene).
#include <string>

#include "engine/Engine.h"

struct Navigation {
    engine::Template EquipmentsStore;
    engine::Template Settings;
    engine::Template RateUs;
    engine::Template StatisticsPage;  // the player's record, opened from the settings
    std::string NextScene;            // the scene last asked for
    bool fromSplash = true;           // the dashboard was reached from the splash (not from a match)
};
