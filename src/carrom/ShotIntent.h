#pragma once
// One shot, as whoever takes it means it: where the striker stands on its
// baseline, where it goes and how hard. The player's drag, the computer and a
// network peer all fill one of these, and one mapping (Table::LaunchSpeed)
// turns its strength into the striker's speed, so every shooter speaks in the
// same unit.
#include <cmath>

#include "engine/Math.h"

namespace carrom {

struct ShotIntent {
    // A player's release below this strength shoots nothing (the pull is taken back).
    static constexpr float kCancelStrength = 0.2f;

    float slider = 0.5f;        // the shooting side's slider, 0..1 along its baseline
    engine::Vector2 direction;  // where the striker goes, a unit vector in world units
    float strength = 0;         // 0..1 of the launch speed range

    // Finite, slider and strength in 0..1, and a direction of unit length
    // (within rounding): what anything from outside must be before it is played.
    bool Valid() const {
        if (!std::isfinite(slider) || !std::isfinite(strength) || !std::isfinite(direction.x) ||
            !std::isfinite(direction.y))
            return false;
        if (slider < 0 || slider > 1 || strength < 0 || strength > 1) return false;
        const float length = direction.Length();
        return std::fabs(length - 1.0f) < 1e-3f;
    }
};

}  // namespace carrom
