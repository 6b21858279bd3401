/*
 * Checks a link before the system opener sees it, and returns true only when the opener reports
 * success.
 */
#include "app_state/PlayerLinks.h"

#include <spdlog/spdlog.h>

#include "app_state/ToastHelper.h"
#include "backends/os/AppServices.h"

using ToastPlugin::ToastHelper;

bool OpenLinkForPlayer(const std::string& url, const std::string& what, bool sayWhenNothingOpens) {
    if (!engine::AppServices::IsOpenableURL(url)) {
        // Only the length is logged, which keeps a refused link's text out of the log.
        spdlog::warn("the link to {} was refused ({} characters)", what, url.size());
        ToastHelper::ShowToast("Sorry, " + what + " cannot be opened.", ToastHelper::kGameToast);
        return false;
    }
    if (engine::AppServices::OpenURL(url)) return true;
    spdlog::warn("nothing on this device could open {}", what);
    // The flag silences this toast alone; a refused link is always told.
    if (sayWhenNothingOpens)
        ToastHelper::ShowToast("No app on this device can open " + what + ".", ToastHelper::kGameToast);
    return false;
}
