/*
 * Keeps an application id and a set of tags in memory and appends a JSON line for each
 * initialisation and each accepted tag. Initialize must come before SendTag, which checks the
 * count it raises. State changes under m_mutex, while the line is built and written after the lock
 * is released.
 */
#include "sdk/analytics/LocalPush.h"

#include <spdlog/spdlog.h>

#include <chrono>

#include "backends/os/AppServices.h"

namespace engine {

LocalPush::LocalPush(std::string folder)
    : m_record(folder.empty() ? std::string() : folder + "/push.jsonl") {}

LocalPush& LocalPush::Default() {
    static LocalPush push(AppServices::StateFolder());
    return push;
}

void LocalPush::Initialize(const std::string& appId) {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_appId = appId;
        // A repeated call replaces the id and is counted again; tags already kept stay.
        ++m_initializations;
    }
    nlohmann::ordered_json line;
    line["time"] = UtcTimestamp(std::chrono::system_clock::now());
    line["initialize"] = appId;
    m_record.Append(line);
}

void LocalPush::SendTag(const std::string& key, const std::string& value) {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_initializations == 0) {
            spdlog::warn("Push: tag \"{}\" sent before initialisation, ignored", key);
            return;
        }
        bool found = false;
        // A key has one entry at most: sending it again overwrites the value in place, though each
        // send still adds a line to the record.
        for (auto& [k, v] : m_tags)
            if (k == key) {
                v = value;
                found = true;
            }
        if (!found) m_tags.emplace_back(key, value);
    }
    nlohmann::ordered_json line;
    line["time"] = UtcTimestamp(std::chrono::system_clock::now());
    line["tag"] = key;
    line["value"] = value;
    m_record.Append(line);
}

int LocalPush::Initializations() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_initializations;
}

std::string LocalPush::AppId() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_appId;
}

std::string LocalPush::Tag(const std::string& key) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    for (const auto& [k, v] : m_tags)
        if (k == key) return v;
    return {};
}

}  // namespace engine
