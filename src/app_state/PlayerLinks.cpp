#include "app_state/PlayerLinks.h"

#include <spdlog/spdlog.h>

#include "app_state/ToastHelper.h"
#include "backends/os/AppServices.h"

namespace {
constexpr int kToastShort = 0;
}

bool OpenLinkForPlayer(const std::string& url, const std::string& what) {
    if (!engine::AppServices::IsOpenableURL(url)) {
        spdlog::warn("the link to {} was refused ({} characters)", what, url.size());
        ToastPlugin::ToastHelper::ShowToast("Sorry, " + what + " cannot be opened.", kToastShort);
        return false;
    }
    if (engine::AppServices::OpenURL(url)) return true;
    spdlog::warn("nothing on this device could open {}", what);
    ToastPlugin::ToastHelper::ShowToast("No app on this device can open " + what + ".", kToastShort);
    return false;
}
