/*
 * Turns an app id into a market: link and passes on OpenLinkForPlayer's answer as its own.
 */
#include "app_state/NativeRateApp.h"

#include <spdlog/spdlog.h>

#include "app_state/PlayerLinks.h"

bool NativeRateApp::RateApp(const std::string& appId) {
    if (appId.empty()) {
        spdlog::warn("Rate Error: attempting to rate nothing!");
        return false;
    }
    return OpenLinkForPlayer("market://details?id=" + appId, "the store page");
}
