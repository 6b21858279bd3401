#include "shell/ShellEvents.h"

#include <spdlog/spdlog.h>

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
}

void Watch(Watcher watcher) {
    TheWatcher() = std::move(watcher);
}

}  // namespace shellevents
