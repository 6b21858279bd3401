#include "shell/ShellEvents.h"

#include <spdlog/spdlog.h>

#include "services/AnalyticsManager.h"

namespace shellevents {

namespace {
Watcher& TheWatcher() {
    static Watcher w;
    return w;
}
}  // namespace

void Send(const std::string& name) {
    spdlog::debug("event {}", name);
    if (TheWatcher()) TheWatcher()(name);
    // Offline or before the analytics service is up, it drops the event itself.
    if (AnalyticsManager::Inst()) AnalyticsManager::Inst()->CustomeEvents(name);
}

void Watch(Watcher watcher) {
    TheWatcher() = std::move(watcher);
}

}  // namespace shellevents
