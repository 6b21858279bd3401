#pragma once
#include <cstdint>
#include <string>

// Play counters kept with the global state; nothing shows them yet.
struct Statistics {
    int32_t GamePlay = 0;
    int32_t GameWon = 0;
};

// A player's profile record, kept for the online features to come.
struct PlayerInfo {
    int32_t userId = 0;
    std::string username = "guest";
    std::string email;
    std::string profileUrl;
    int64_t chip = 50000;
    int64_t highestChip = 50000;
    bool isFBLogin = false;
};
