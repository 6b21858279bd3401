/*
 * Drives the analytics manager against local analytics and push services that write into a
 * temporary folder, then checks the recorded events, the push record and the captured log lines.
 * Make builds the services and the manager and runs the frame in which the dependency check
 * starts; Release lets that held check finish. Between the two calls a test can act on a manager
 * that is not initialised yet, or destroy it. The last test uses the analytics service alone, on a
 * clock it moves by hand.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "app_state/GS.h"
#include "backends/os/AppServices.h"
#include "backends/os/ServicesTestUtil.h"
#include "engine/EngineTestUtil.h"
#include "sdk/analytics/EventLog.h"
#include "services/AnalyticsManager.h"

namespace {

namespace fs = std::filesystem;
using engine::LocalAnalytics;

class AnalyticsManagerTest : public EngineTest {
protected:
    void SetUp() override {
        // mkdtemp replaces the six X characters in place, so it needs a writable buffer;
        // afterwards pattern holds the name of the folder it created.
        std::string pattern = (fs::temp_directory_path() / "analytics-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }
    void TearDown() override {
        // The manager holds plain pointers to the services, so it is destroyed, and a frame run,
        // before the service goes. It is null here when a test has already destroyed it.
        if (manager) manager->GetObject().Destroy();
        Frames(1);
        service.reset();
        fs::remove_all(dir);
    }

    // A manager over services of its own; the dependency check waits for Release().
    void Make(engine::DependencyStatus status = engine::DependencyStatus::Available) {
        LocalAnalytics::Settings s;
        s.folder = dir;
        s.dependencies = status;
        s.checkLatency = std::chrono::milliseconds(0);
        s.tokenLatency = std::chrono::milliseconds(0);
        // With both latencies at zero, this hold is what keeps the check pending until Release, so
        // the state before initialisation does not depend on timing.
        s.holdCheck = true;
        service = std::make_unique<LocalAnalytics>(s);
        push = std::make_unique<engine::LocalPush>(dir);
        engine::Object* o = eng.CreateObject("GS");
        gs = o->AddComponent<GS>();
        gs->version = 1.5f;
        manager = o->AddComponent<AnalyticsManager>();
        // The fixture keeps ownership of both services; the manager only borrows them.
        manager->analytics = service.get();
        manager->push = push.get();
        // Both callbacks read the fixture when they are called, so a test can change online or
        // gs->version after Make and the manager sees the new value.
        manager->reachability = [this] { return online; };
        manager->appVersion = [this] { return gs->version; };
        Frames(1);  // Start: the check begins
    }
    void Release() {
        service->ReleaseDependencyCheck();
        // Completion runs on another thread, so without this wait a test could read the flag, the
        // log or the push record too early.
        service->WaitIdle();
    }
    std::vector<nlohmann::ordered_json> Events() { return engine::EventLog::Read(service->EventsPath()); }

    std::string dir;
    std::unique_ptr<LocalAnalytics> service;
    std::unique_ptr<engine::LocalPush> push;
    GS* gs = nullptr;
    AnalyticsManager* manager = nullptr;
    bool online = true;
};

TEST_F(AnalyticsManagerTest, EventsBeforeInitialisationOrOfflineAreDroppedNotQueued) {
    Make();
    // The device counts as online here, so the missing initialisation alone drops this event.
    manager->CustomeEvents("early");
    Release();
    ASSERT_TRUE(manager->analyticsInitialized);
    online = false;
    manager->CustomeEvents("offline");
    online = true;
    manager->CustomeEvents("CarromComputer");
    auto events = Events();
    // A queue would have produced three events; stopping here on a wrong count also protects the
    // index below.
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0]["event"], "CarromComputer");
    EXPECT_TRUE(events[0]["params"].empty());
}

TEST_F(AnalyticsManagerTest, InitialisationSetsCollectionUserAndSession) {
    Make();
    Release();
    EXPECT_TRUE(service->CollectionEnabled());
    EXPECT_EQ(service->UserId(), engine::AppServices::DeviceUniqueIdentifier());
    EXPECT_EQ(service->UserProperty(LocalAnalytics::kUserPropertySignUpMethod),
              engine::AppServices::ProductName());
    EXPECT_EQ(service->SessionTimeout(), std::chrono::minutes(30));
}

// The start-up's steps in the log, in order, from the thread that completed
// the check; a token is said to have arrived without the token itself.
TEST_F(AnalyticsManagerTest, InitialisationIsLoggedStepByStep) {
    // Capturing starts before Make so that the check for no early lines covers the manager's start
    // as well.
    testutil::LogCapture log;
    Make();
    EXPECT_EQ(log.Lines("Enabling data collection."), 0) << "nothing before the check completes";
    Release();
    ASSERT_TRUE(manager->analyticsInitialized);
    EXPECT_EQ(log.Lines("Enabling data collection."), 1) << log.All();
    EXPECT_EQ(log.Lines("Set user properties."), 1) << log.All();
    EXPECT_LT(log.IndexOf("Enabling data collection."), log.IndexOf("Set user properties."));
    EXPECT_EQ(log.Lines("Received Registration Token"), 1) << log.All();
    EXPECT_EQ(log.Count(spdlog::level::err), 0) << log.All();
}

// Each way the check can fail: one error line naming the status, and none of
// the start-up's steps.
TEST_F(AnalyticsManagerTest, AFailedDependencyCheckIsLoggedWithItsStatusName) {
    struct Case {
        engine::DependencyStatus status;
        const char* line;
    };
    const Case cases[] = {
        {.status = engine::DependencyStatus::UnavailableDisabled,
         .line = "Could not resolve all analytics dependencies: UnavailableDisabled"},
        {.status = engine::DependencyStatus::UnavailableInvalid,
         .line = "Could not resolve all analytics dependencies: UnavailableInvalid"},
        {.status = engine::DependencyStatus::UnavailableMissing,
         .line = "Could not resolve all analytics dependencies: UnavailableMissing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // Make replaces the service that the previous round's manager points to, so that manager
        // has to be gone first. The frame runs before the new capture begins, which keeps its log
        // lines out of this round's counts.
        if (manager) manager->GetObject().Destroy();
        manager = nullptr;
        Frames(1);
        testutil::LogCapture log;
        Make(c.status);
        Release();
        EXPECT_EQ(log.Lines(c.line), 1) << log.All();
        EXPECT_EQ(log.Count(spdlog::level::err), 1) << log.All();
        EXPECT_EQ(log.Lines("Enabling data collection."), 0);
        EXPECT_EQ(log.Lines("Set user properties."), 0);
        EXPECT_FALSE(manager->analyticsInitialized);
    }
}

TEST_F(AnalyticsManagerTest, ParametersKeepKeyOrderAndCarryJsonText) {
    Make();
    Release();
    nlohmann::ordered_json obj;
    obj["zeta"] = 3;
    obj["alpha"] = "x";
    // Neither element is a key and value pair, so this becomes the array [1,2] and not an object.
    obj["list"] = {1, 2};
    manager->CustomeEvents("Shot", obj);
    manager->CustomeEvents("Empty", nlohmann::ordered_json::object());
    auto events = Events();
    ASSERT_EQ(events.size(), 2u);
    const auto& e = events[0];
    EXPECT_EQ(e["event"], "Shot");
    std::vector<std::string> keys;
    for (const auto& [k, v] : e["params"].items()) keys.push_back(k);
    // Insertion order is expected; sorted keys would give alpha, list, zeta.
    EXPECT_EQ(keys, (std::vector<std::string>{"zeta", "alpha", "list"}));
    // Each value is stored as a string of JSON text: the number 3 becomes "3", while the string x
    // keeps its own quotes.
    EXPECT_EQ(e["params"]["zeta"], "3");
    EXPECT_EQ(e["params"]["alpha"], "\"x\"");
    EXPECT_EQ(e["params"]["list"], "[1,2]");
    for (const char* field : {"id", "time", "session", "user"}) EXPECT_TRUE(e.contains(field)) << field;
    EXPECT_EQ(e["time"].get<std::string>().back(), 'Z') << "time in UTC";
    EXPECT_TRUE(events[1]["params"].empty());
}

TEST_F(AnalyticsManagerTest, EachTokenInitialisesPushAndSendsTheVersionTag) {
    Make();
    Release();  // the subscription delivers the first token
    EXPECT_EQ(push->Initializations(), 1);
    EXPECT_EQ(push->AppId(), AnalyticsManager::PushAppId);
    EXPECT_EQ(push->Tag("version"), "1.5");
    // Changed after the first token, so the second tag shows that the version is read again for
    // each token.
    gs->version = 2.0f;
    service->RefreshToken();
    service->WaitIdle();
    EXPECT_EQ(push->Initializations(), 2);
    EXPECT_EQ(push->Tag("version"), "2");
    auto record = engine::EventLog::Read(push->RecordPath());
    ASSERT_EQ(record.size(), 4u);  // initialise, tag, initialise, tag
    EXPECT_EQ(record[3]["tag"], "version");
}

TEST_F(AnalyticsManagerTest, MissingDependenciesLeaveAnalyticsOffForGood) {
    Make(engine::DependencyStatus::UnavailableMissing);
    Release();
    EXPECT_FALSE(manager->analyticsInitialized);
    EXPECT_FALSE(service->CollectionEnabled());
    manager->CustomeEvents("DiscLocal");
    EXPECT_TRUE(Events().empty());
    EXPECT_EQ(push->Initializations(), 0) << "no messaging handler was subscribed";
}

TEST_F(AnalyticsManagerTest, AManagerGoneBeforeTheCheckCompletesIsLeftAlone) {
    Make();
    manager->GetObject().Destroy();
    // Cleared so that TearDown does not touch the destroyed component.
    manager = nullptr;
    Frames(1);
    Release();  // the continuation finds nobody to initialise
    EXPECT_FALSE(service->CollectionEnabled());
    EXPECT_EQ(push->Initializations(), 0);
}

TEST(LocalAnalyticsTest, ASessionEndsAfterThirtyQuietMinutes) {
    auto now = std::chrono::system_clock::time_point(std::chrono::hours(500000));
    std::string pattern = (fs::temp_directory_path() / "analytics-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    LocalAnalytics::Settings s;
    s.folder = pattern;
    // Captured by reference: advancing now moves the service's time, and now must outlive both
    // instances below.
    s.clock = [&now] { return now; };
    {
        // The inner scope destroys both instances before their folder is removed.
        LocalAnalytics a(s);
        a.SetAnalyticsCollectionEnabled(true);
        a.LogEvent("a");
        // b comes 29 minutes after a, inside the 30 minute limit, and shares its session; c comes
        // 31 minutes after b and starts a new one.
        now += std::chrono::minutes(29);
        a.LogEvent("b");
        now += std::chrono::minutes(31);
        a.LogEvent("c");
        auto e = engine::EventLog::Read(a.EventsPath());
        ASSERT_EQ(e.size(), 3u);
        EXPECT_EQ(e[0]["session"], e[1]["session"]);
        EXPECT_NE(e[1]["session"], e[2]["session"]);
        EXPECT_NE(e[0]["id"], e[1]["id"]);
        // The token is made once and kept for the next run.
        std::string token = a.Token();
        // A second instance on the same folder stands in for the next run.
        LocalAnalytics again(s);
        EXPECT_EQ(again.Token(), token);
        const auto perms = fs::status(fs::path(pattern) / "messaging-token").permissions();
        // Masking leaves just the group and other bits, so any access beyond the owner's fails the
        // test.
        EXPECT_EQ(perms & (fs::perms::group_all | fs::perms::others_all), fs::perms::none);
    }
    fs::remove_all(pattern);
}

}  // namespace
