#pragma once
// The analytics events the app's screens send (always without parameters):
// the one place the shell hands an event name to the analytics service.
#include <functional>
#include <string>

namespace shellevents {

void Send(const std::string& name);

// Tests and the tour: sees every event name sent; nullptr stops watching.
using Watcher = std::function<void(const std::string& name)>;
void Watch(Watcher watcher);

}  // namespace shellevents
