#pragma once
// How strongly the computer plays. Normal is the planner the game has always
// had; Hard and Easy play shots on a copy of the table before they choose one,
// Hard with many candidates and a steady hand, Easy with few and a shaky one.
// The player picks it in the mode pop-up; it is stored as its lower-case name.
#include <cstdint>
#include <string>

enum class ComputerLevel : int32_t { Easy = 0, Normal = 1, Hard = 2 };

inline constexpr ComputerLevel kDefaultComputerLevel = ComputerLevel::Normal;
// The preference that remembers the player's choice.
inline constexpr const char* kComputerLevelKey = "ComputerLevel";

inline const char* ComputerLevelName(ComputerLevel level) {
    switch (level) {
        case ComputerLevel::Easy:
            return "easy";
        case ComputerLevel::Normal:
            return "normal";
        case ComputerLevel::Hard:
            return "hard";
    }
    return "normal";
}

// Parses "easy", "normal" or "hard"; false (and `out` untouched) for anything else.
inline bool ParseComputerLevel(const std::string& text, ComputerLevel& out) {
    for (ComputerLevel l : {ComputerLevel::Easy, ComputerLevel::Normal, ComputerLevel::Hard})
        if (text == ComputerLevelName(l)) {
            out = l;
            return true;
        }
    return false;
}
