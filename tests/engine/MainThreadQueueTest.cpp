// Work other threads hand to the main thread runs there, at the start of the
// next frame, in posting order, exactly once; work posted by a job waits for
// the next drain; an engine going away drops what is left.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/Component.h"
#include "engine/Engine.h"
#include "engine/MainThreadQueue.h"

namespace {

// Records the order of a frame: the queue's work must come before Update.
struct Recorder : engine::Component {
    std::vector<std::string>* order = nullptr;
    void Update() override { order->push_back("update"); }
};

TEST(MainThreadQueueTest, PostedWorkRunsFirstInTheNextFrameOnTheMainThread) {
    engine::Engine eng;
    std::vector<std::string> order;
    eng.CreateObject("R")->AddComponent<Recorder>()->order = &order;
    eng.RunFrames(1);
    order.clear();
    const auto mainThread = std::this_thread::get_id();
    bool onMain = false;
    std::thread([&] {
        eng.MainQueue()->Post([&] {
            onMain = std::this_thread::get_id() == mainThread;
            order.push_back("posted");
        });
    }).join();
    EXPECT_TRUE(order.empty()) << "nothing runs on the posting thread";
    eng.RunFrames(1);
    EXPECT_EQ(order, (std::vector<std::string>{"posted", "update"}));
    EXPECT_TRUE(onMain);
}

TEST(MainThreadQueueTest, ManyThreadsEachInOrderEveryJobOnce) {
    engine::MainThreadQueue q;
    constexpr int kThreads = 4, kJobs = 500;
    std::vector<std::vector<int>> seen(kThreads);  // touched by the draining thread only
    std::atomic<bool> done{false};
    std::vector<std::thread> posters;
    for (int t = 0; t < kThreads; ++t)
        posters.emplace_back([&, t] {
            for (int i = 0; i < kJobs; ++i) q.Post([&seen, t, i] { seen[t].push_back(i); });
        });
    std::thread drainer([&] {
        while (!done) q.Drain();
        q.Drain();
    });
    for (auto& p : posters) p.join();
    done = true;
    drainer.join();
    for (int t = 0; t < kThreads; ++t) {
        ASSERT_EQ(seen[t].size(), static_cast<size_t>(kJobs));
        for (int i = 0; i < kJobs; ++i) ASSERT_EQ(seen[t][i], i) << "thread " << t;
    }
    EXPECT_EQ(q.Pending(), 0u);
}

TEST(MainThreadQueueTest, WorkPostedByAJobWaitsForTheNextDrain) {
    engine::MainThreadQueue q;
    int runs = 0;
    std::function<void()> again = [&] {
        ++runs;
        q.Post(again);
    };
    q.Post(again);
    EXPECT_EQ(q.Drain(), 1u);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(q.Pending(), 1u);
    q.Clear();
    EXPECT_EQ(q.Drain(), 0u);
}

TEST(MainThreadQueueTest, AnEngineGoingAwayDropsWhatIsLeft) {
    auto ran = std::make_shared<bool>(false);
    engine::MainThreadQueuePtr kept;
    {
        engine::Engine eng;
        kept = eng.MainQueue();  // a thread may hold the queue longer than the engine lives
        kept->Post([ran] { *ran = true; });
    }
    EXPECT_EQ(kept->Pending(), 0u);
    kept->Drain();
    EXPECT_FALSE(*ran);
}

}  // namespace
