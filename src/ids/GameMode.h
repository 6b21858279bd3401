#pragma once
#include <cstdint>
#include <string>

// FreeStyle's winning score unless the scene sets another.
inline constexpr int32_t kFreeStyleTargetDefault = 120;

// Rule set of a carrom match. The value names also form analytics event names.
enum class GameMode : int32_t { Disc = 0, Carrom = 1, FreeStyle = 2 };

inline const char* GameModeName(GameMode m) {
    switch (m) {
        case GameMode::Disc:
            return "Disc";
        case GameMode::Carrom:
            return "Carrom";
        case GameMode::FreeStyle:
            return "FreeStyle";
    }
    return "Disc";
}

// Parses "Disc", "Carrom" or "FreeStyle"; false for anything else.
inline bool ParseGameMode(const std::string& text, GameMode& out) {
    for (GameMode m : {GameMode::Disc, GameMode::Carrom, GameMode::FreeStyle})
        if (text == GameModeName(m)) {
            out = m;
            return true;
        }
    return false;
}
