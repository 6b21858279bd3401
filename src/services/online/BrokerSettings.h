#pragma once
// Which broker online matches go through: host, port, TLS (verified against
// the system's CA store) and an optional user name and password. Kept with
// the preferences; the password is stored there as the player typed it and
// is never written to the log. The default is a broker on this machine,
// localhost:1883 (the README says how to run one for a LAN party);
// `--broker HOST:PORT` points one run elsewhere without changing what is kept.
#include <optional>
#include <string>

#include "backends/os/MqttClient.h"

namespace engine {
class Preferences;
}

namespace online {

inline constexpr const char* kDefaultBrokerHost = "localhost";
inline constexpr int kDefaultBrokerPort = 1883;
inline constexpr size_t kMaxBrokerHost = 253;
inline constexpr size_t kMaxBrokerUser = 64;

// The preference keys.
inline constexpr const char* kPrefBrokerHost = "brokerHost";
inline constexpr const char* kPrefBrokerPort = "brokerPort";
inline constexpr const char* kPrefBrokerTls = "brokerTls";
inline constexpr const char* kPrefBrokerUser = "brokerUser";
inline constexpr const char* kPrefBrokerPassword = "brokerPassword";

struct BrokerAddress {
    std::string host;
    int port = kDefaultBrokerPort;
};

// "host", "host:port", "[v6]:port" or "v6"; nothing when it is not one (an
// empty host, a port that is not 1..65535, spaces or characters no host name has).
std::optional<BrokerAddress> ParseBrokerAddress(const std::string& text);
bool ValidBrokerHost(const std::string& host);

struct BrokerSettings {
    std::string host = kDefaultBrokerHost;
    int port = kDefaultBrokerPort;
    bool tls = false;
    std::string user;
    std::string password;

    // What the preferences hold; a value that is not usable is replaced by
    // its default with a warning (the stored text stays until the next save).
    static BrokerSettings Load(const engine::Preferences& prefs);
    void Save(engine::Preferences& prefs) const;
    // The settings for this run: the stored ones, with --broker over them.
    static BrokerSettings ForThisRun(const engine::Preferences& prefs);
    static void SetRunOverride(std::optional<BrokerAddress> address);
    static const std::optional<BrokerAddress>& RunOverride();

    engine::MqttOptions Options() const;
    std::string Describe() const;  // "host:port" and "(TLS)", never the password
};

}  // namespace online
