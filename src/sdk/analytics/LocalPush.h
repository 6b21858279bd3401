#pragma once
// Our own push-notification service for the desktop: no notification ever
// arrives, but the game's side of it is real. It is initialised with an
// application id and keeps this device's tags; each initialisation and each
// tag sent is recorded as a JSON line in push.jsonl beside the analytics
// events, so a person can see what a real service would have been told.
// Safe from any thread (the messaging service calls it from its own).
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "sdk/analytics/EventLog.h"

namespace engine {

class LocalPush {
public:
    explicit LocalPush(std::string folder);
    static LocalPush& Default();  // in the state folder (AppServices)

    void Initialize(const std::string& appId);
    // Tags before initialisation are refused (logged), as a real service would.
    void SendTag(const std::string& key, const std::string& value);

    int Initializations() const;
    std::string AppId() const;
    std::string Tag(const std::string& key) const;  // empty when never sent
    std::string RecordPath() const { return m_record.Path(); }

private:
    EventLog m_record;
    mutable std::mutex m_mutex;
    std::string m_appId;
    int m_initializations = 0;
    std::vector<std::pair<std::string, std::string>> m_tags;
};

}  // namespace engine
