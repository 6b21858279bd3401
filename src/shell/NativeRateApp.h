#pragma once
#include <string>

// Opens the store page where the player can rate the game. On the desktop the
// store app's market: link becomes the store's web page.
class NativeRateApp {
public:
    // False when nothing was opened (an empty id, or the link was refused).
    bool RateApp(const std::string& appId);
};
