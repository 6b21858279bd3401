#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>

#include "sdk/analytics/LocalAnalytics.h"

namespace {

using engine::LocalAnalytics;

// Mappings of this process: a thread kept unjoined keeps its stack (and guard
// page) mapped after it has finished.
size_t MappingCount() {
    std::ifstream maps("/proc/self/maps");
    size_t n = 0;
    for (std::string line; std::getline(maps, line);) ++n;
    return n;
}

// The service of a long-lived process starts workers all its life (a token
// subscription and a dependency check each match); the ones that have finished
// must not pile up.
TEST(LocalAnalyticsTest, FinishedWorkersAreJoinedAsNewOnesStart) {
    LocalAnalytics::Settings s;  // nothing stored
    s.checkLatency = std::chrono::milliseconds(0);
    s.tokenLatency = std::chrono::milliseconds(0);
    LocalAnalytics a(s);
    std::mutex mutex;
    std::condition_variable delivered;
    int deliveries = 0;
    a.SubscribeTokenReceived([&](const void*, const engine::TokenReceivedEventArgs&) {
        std::lock_guard<std::mutex> lock(mutex);
        ++deliveries;
        delivered.notify_all();
    });
    auto waitFor = [&](int n) {
        std::unique_lock<std::mutex> lock(mutex);
        return delivered.wait_for(lock, std::chrono::seconds(10), [&] { return deliveries >= n; });
    };
    ASSERT_TRUE(waitFor(1));

    constexpr int kWorkers = 2000;
    const size_t mappingsBefore = MappingCount();
    size_t mostKept = 0;
    std::atomic<int> checks{0};
    for (int i = 0; i < kWorkers; ++i) {
        // Both kinds a match starts: a refresh (token delivery) and a check.
        a.RefreshToken();
        a.CheckAndFixDependenciesAsync([&checks](engine::DependencyStatus) { ++checks; });
        ASSERT_TRUE(waitFor(2 + i)) << "delivery " << i;
        for (int spin = 0; checks.load() < i + 1 && spin < 10000; ++spin)
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        ASSERT_EQ(checks.load(), i + 1) << "check " << i;
        mostKept = std::max(mostKept, a.WorkerThreads());
    }
    // Only the last few (a worker whose work is done may not have returned
    // yet); unjoined, 4000 workers would hold 4000 threads and twice as many
    // mappings.
    EXPECT_LE(mostKept, 16u);
    EXPECT_LT(MappingCount(), mappingsBefore + 200);
    a.WaitIdle();
    EXPECT_EQ(checks.load(), kWorkers);
    EXPECT_EQ(a.WorkerThreads(), 0u);
}

// A worker that starts another (the check's continuation subscribes to the
// token) is not joined by the one it starts, and WaitIdle still waits for both.
TEST(LocalAnalyticsTest, AWorkerStartingAnotherIsWaitedFor) {
    LocalAnalytics::Settings s;
    s.checkLatency = std::chrono::milliseconds(0);
    s.tokenLatency = std::chrono::milliseconds(20);
    LocalAnalytics a(s);
    std::atomic<int> tokens{0};
    a.CheckAndFixDependenciesAsync([&](engine::DependencyStatus) {
        a.SubscribeTokenReceived([&](const void*, const engine::TokenReceivedEventArgs&) { ++tokens; });
    });
    a.WaitIdle();
    EXPECT_EQ(tokens.load(), 1);
    EXPECT_EQ(a.WorkerThreads(), 0u);
}

}  // namespace
