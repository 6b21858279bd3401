// The broker setting: what --broker and the settings accept as an address,
// what the preferences keep, defaults for what they cannot use, and a
// password that never reaches the log.
#include <gtest/gtest.h>

#include "backends/os/Preferences.h"
#include "backends/os/ServicesTestUtil.h"
#include "services/online/BrokerSettings.h"

namespace {

using namespace online;

// Each row goes through ParseBrokerAddress, which returns an empty optional for text it refuses.
// Text with no port gets 1883, so a bare "::1" reads as host "::1" on 1883, and brackets are
// needed to put a port after a v6 address; they are stripped from the host.
TEST(BrokerSettingsTest, AddressesAsTyped) {
    struct Case {
        const char* name;
        const char* text;
        bool ok;
        const char* host;
        int port;
    } cases[] = {
        {.name = "host and port", .text = "broker.lan:8883", .ok = true, .host = "broker.lan", .port = 8883},
        {.name = "host alone", .text = "localhost", .ok = true, .host = "localhost", .port = 1883},
        {.name = "v4 and port", .text = "127.0.0.1:1884", .ok = true, .host = "127.0.0.1", .port = 1884},
        {.name = "v6 in brackets", .text = "[::1]:1885", .ok = true, .host = "::1", .port = 1885},
        {.name = "v6 alone", .text = "::1", .ok = true, .host = "::1", .port = 1883},
        {.name = "port 0", .text = "host:0", .ok = false, .host = "", .port = 0},
        {.name = "port past 65535", .text = "host:65536", .ok = false, .host = "", .port = 0},
        {.name = "port not a number", .text = "host:mqtt", .ok = false, .host = "", .port = 0},
        {.name = "signed port", .text = "host:+1883", .ok = false, .host = "", .port = 0},
        {.name = "empty", .text = "", .ok = false, .host = "", .port = 0},
        {.name = "no host", .text = ":1883", .ok = false, .host = "", .port = 0},
        {.name = "a space", .text = "my host:1883", .ok = false, .host = "", .port = 0},
        {.name = "a scheme", .text = "mqtt://host:1883", .ok = false, .host = "", .port = 0},
        {.name = "an open bracket", .text = "[::1:1883", .ok = false, .host = "", .port = 0},
    };
    for (const Case& c : cases) {
        auto a = ParseBrokerAddress(c.text);
        // This must be an ASSERT, because the checks below dereference the optional.
        ASSERT_EQ(a.has_value(), c.ok) << c.name;
        // The empty host and port 0 in refused rows are fillers and are not compared.
        if (!c.ok) continue;
        EXPECT_EQ(a->host, c.host) << c.name;
        EXPECT_EQ(a->port, c.port) << c.name;
    }
}

TEST(BrokerSettingsTest, KeptWithThePreferencesAndDefaultsForWhatCannotBeUsed) {
    testutil::TempDir dir;
    // The directory is new, so there is no file to read and Load has to supply the defaults.
    engine::Preferences prefs(dir / "prefs.json");
    BrokerSettings fresh = BrokerSettings::Load(prefs);
    EXPECT_EQ(fresh.host, "localhost");
    EXPECT_EQ(fresh.port, 1883);
    EXPECT_FALSE(fresh.tls);

    BrokerSettings s;
    s.host = "broker.lan";
    s.port = 8883;
    s.tls = true;
    s.user = "ana";
    s.password = "s3cret!";
    // Saving takes two steps: this one fills the preferences in memory, and prefs.Save() writes
    // them to disk. The second Preferences object below proves that the file holds the values.
    s.Save(prefs);
    ASSERT_TRUE(prefs.Save());
    engine::Preferences again(dir / "prefs.json");
    BrokerSettings read = BrokerSettings::Load(again);
    EXPECT_EQ(read.host, "broker.lan");
    EXPECT_EQ(read.port, 8883);
    EXPECT_TRUE(read.tls);
    EXPECT_EQ(read.user, "ana");
    EXPECT_EQ(read.password, "s3cret!");
    EXPECT_EQ(read.Describe(), "broker.lan:8883 (TLS)");

    // Capture starts after the good load, so the two warnings counted below belong to the bad host
    // and the bad port. The password is still in these preferences while they are logged.
    testutil::LogCapture log;
    again.SetString(kPrefBrokerHost, "bad host/");
    again.SetInt(kPrefBrokerPort, 99999);
    BrokerSettings fallback = BrokerSettings::Load(again);
    EXPECT_EQ(fallback.host, "localhost");
    EXPECT_EQ(fallback.port, 1883);
    EXPECT_EQ(log.Warnings(), 2);
    EXPECT_EQ(log.All().find("s3cret"), std::string::npos);

    // The override is static and would outlast this test, so it is cleared as soon as ForThisRun
    // has read it.
    BrokerSettings::SetRunOverride(BrokerAddress{"127.0.0.1", 4000});
    // This reads prefs, which still holds the good address; the bad values went only into again.
    BrokerSettings run = BrokerSettings::ForThisRun(prefs);
    BrokerSettings::SetRunOverride(std::nullopt);
    EXPECT_EQ(run.host, "127.0.0.1");
    EXPECT_EQ(run.port, 4000);
    EXPECT_EQ(run.user, "ana") << "--broker changes only the address";
    EXPECT_EQ(BrokerSettings::Load(prefs).host, "broker.lan") << "nor is it kept";
}

}  // namespace
