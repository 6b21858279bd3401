/*
 * Turns an app id into a market link for AppServices to open, refusing an empty id.
 */
#include "shell/NativeRateApp.h"

#include <spdlog/spdlog.h>

#include "platform/services/AppServices.h"

bool NativeRateApp::RateApp(const std::string& appId) {
    if (appId.empty()) {
        spdlog::warn("Rate Error: attempting to rate nothing!");
        return false;
    }
    return engine::AppServices::OpenURL("market://details?id=" + appId);
}
