#pragma once
// Builds the computer's level choice (LevelChoice) into a pop-up panel: a row
// of three small buttons, "EASY", "NORMAL" and "HARD", centred at `pos`.
#include "engine/Math.h"
#include "engine/Object.h"

class LevelChoice;

namespace scenes {

LevelChoice* BuildLevelChoice(engine::Object* panel, engine::Vector2 pos);

}  // namespace scenes
