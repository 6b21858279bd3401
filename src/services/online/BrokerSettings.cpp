/*
 * Reads, checks and writes the broker's address and login, and turns them into the options an MQTT
 * client takes. Load and ParseBrokerAddress share one host test, so a host from either has passed
 * ValidBrokerHost. ForThisRun starts from Load and lays the process-wide override over it, so the
 * override has to be set before that call; settings built earlier do not change with it.
 */
#include "services/online/BrokerSettings.h"

#include <spdlog/spdlog.h>

#include <cctype>

#include "backends/os/Preferences.h"

namespace online {

namespace {

// Held in memory only: Load and Save do not touch it, so it ends with the process.
std::optional<BrokerAddress> g_runOverride;

std::optional<int> ParsePort(const std::string& text) {
    // Five digits keep the value at 99999 or below, so it cannot overflow before the range check.
    // Leading zeros pass: "00080" is 80.
    if (text.empty() || text.size() > 5) return std::nullopt;
    int port = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        port = port * 10 + (c - '0');
    }
    if (port < 1 || port > 65535) return std::nullopt;
    return port;
}

}  // namespace

bool ValidBrokerHost(const std::string& host) {
    if (host.empty() || host.size() > kMaxBrokerHost) return false;
    // isalnum is undefined for negative values, which a plain char can hold, hence the unsigned
    // one. The colon is let through for v6 addresses.
    for (unsigned char c : host)
        if (!std::isalnum(c) && c != '.' && c != '-' && c != ':' && c != '_') return false;
    return true;
}

std::optional<BrokerAddress> ParseBrokerAddress(const std::string& text) {
    BrokerAddress a;
    // "[::1]:1884" gives host "::1" and port 1884; "[::1]" keeps the default port.
    if (!text.empty() && text[0] == '[') {  // [v6]:port
        const size_t close = text.find(']');
        if (close == std::string::npos) return std::nullopt;
        a.host = text.substr(1, close - 1);
        if (close + 1 < text.size()) {
            if (text[close + 1] != ':') return std::nullopt;
            auto port = ParsePort(text.substr(close + 2));
            if (!port) return std::nullopt;
            a.port = *port;
        }
    } else {
        const size_t colon = text.rfind(':');
        // The first and last colon being the same means there is just one. "::1" has two, so it is
        // taken whole as the host; "name:" is refused, since ParsePort takes no empty text.
        if (colon != std::string::npos && text.find(':') == colon) {  // one colon: host:port
            a.host = text.substr(0, colon);
            auto port = ParsePort(text.substr(colon + 1));
            if (!port) return std::nullopt;
            a.port = *port;
        } else {
            a.host = text;  // a name, or a v6 address without a port
        }
    }
    if (!ValidBrokerHost(a.host)) return std::nullopt;
    return a;
}

BrokerSettings BrokerSettings::Load(const engine::Preferences& prefs) {
    BrokerSettings s;
    const std::string host = prefs.GetString(kPrefBrokerHost, kDefaultBrokerHost);
    if (ValidBrokerHost(host))
        s.host = host;
    else
        spdlog::warn("online: the stored broker host is not a host name; using {}", kDefaultBrokerHost);
    const int port = prefs.GetInt(kPrefBrokerPort, kDefaultBrokerPort);
    if (port >= 1 && port <= 65535)
        s.port = port;
    else
        spdlog::warn("online: the stored broker port {} is not 1 to 65535; using {}", port,
                     kDefaultBrokerPort);
    s.tls = prefs.GetInt(kPrefBrokerTls, 0) == 1;
    s.user = prefs.GetString(kPrefBrokerUser, "");
    // An overlong name is dropped whole rather than cut to a different name.
    if (s.user.size() > kMaxBrokerUser) s.user.clear();
    s.password = prefs.GetString(kPrefBrokerPassword, "");
    return s;
}

void BrokerSettings::Save(engine::Preferences& prefs) const {
    prefs.SetString(kPrefBrokerHost, host);
    prefs.SetInt(kPrefBrokerPort, port);
    prefs.SetInt(kPrefBrokerTls, tls ? 1 : 0);
    // Removing the key reads back as empty, the default Load passes.
    if (user.empty())
        prefs.DeleteKey(kPrefBrokerUser);
    else
        prefs.SetString(kPrefBrokerUser, user);
    if (password.empty())
        prefs.DeleteKey(kPrefBrokerPassword);
    else
        prefs.SetString(kPrefBrokerPassword, password);
}

BrokerSettings BrokerSettings::ForThisRun(const engine::Preferences& prefs) {
    BrokerSettings s = Load(prefs);
    // Only the returned copy changes; saving that copy would make the override permanent.
    if (g_runOverride) {
        s.host = g_runOverride->host;
        s.port = g_runOverride->port;
    }
    return s;
}

void BrokerSettings::SetRunOverride(std::optional<BrokerAddress> address) {
    g_runOverride = std::move(address);
}
const std::optional<BrokerAddress>& BrokerSettings::RunOverride() {
    return g_runOverride;
}

engine::MqttOptions BrokerSettings::Options() const {
    engine::MqttOptions o;
    o.host = host;
    o.port = port;
    o.tls = tls;
    o.user = user;
    o.password = password;
    return o;
}

std::string BrokerSettings::Describe() const {
    // Brackets keep a v6 host's own colons apart from the port's: "[::1]:1883".
    const bool v6 = host.find(':') != std::string::npos;
    return (v6 ? "[" + host + "]" : host) + ":" + std::to_string(port) + (tls ? " (TLS)" : "");
}

}  // namespace online
