#pragma once
#include <string>

// Opens the store page where the player can rate the game. On the desktop the
// store app's market: link becomes the store's web page.
class NativeRateApp {
public:
    // False when nothing was opened (an empty id, a refused link, no opener:
    // the last two are told to the player in a toast).
    bool RateApp(const std::string& appId);
};
