// The local advert network: what a load answers under each setting, when a
// full-screen advert may close and how it ended, and that a destroyed advert
// hears nothing more.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/Engine.h"
#include "engine/ui/BackHandler.h"
#include "engine/ui/EventSystem.h"
#include "sdk/ads/HouseAdNetwork.h"

namespace {

using namespace engine::ads;

// What a slot heard, written on the network's thread.
struct Heard {
    // Add runs on the network's thread while a test calls All from its own, so both take this
    // lock.
    std::mutex m;
    std::vector<std::string> events;
    void Add(const std::string& e) {
        std::lock_guard<std::mutex> lock(m);
        events.push_back(e);
    }
    // Hands back a copy made under the lock, so a test can compare it at leisure while later
    // events go on arriving.
    std::vector<std::string> All() {
        std::lock_guard<std::mutex> lock(m);
        return events;
    }
};

// Turns each event into one string, so a test checks order, content and number of events by
// comparing one vector. The callbacks hold h by reference: it must outlive any event that can
// still arrive.
AdEvents Listen(Heard& h) {
    AdEvents e;
    e.loaded = [&h] { h.Add("loaded"); };
    e.failedToLoad = [&h](const std::string& m) { h.Add("failedToLoad: " + m); };
    e.opened = [&h] { h.Add("opened"); };
    e.failedToShow = [&h](const std::string& m) { h.Add("failedToShow: " + m); };
    e.rewarded = [&h](double amount, const std::string& type) {
        // The cast keeps the text short: an amount of 1.0 reads "rewarded 1 coins", where
        // to_string of the double would give 1.000000. A fraction would be cut off.
        h.Add("rewarded " + std::to_string(static_cast<int>(amount)) + " " + type);
    };
    e.closed = [&h](ViewEnd end) {
        h.Add(end == ViewEnd::Completed ? "closed completed" : "closed skipped");
    };
    return e;
}

// Short times, in seconds, that still leave room to stop between them: at 60 frames a second a
// load takes about 6 frames, the close control 12 and a video 30.
HouseAdSettings Quick() {
    HouseAdSettings s;
    s.loadLatency = 0.1;
    s.videoLength = 0.5;
    s.closeDelay = 0.2;
    return s;
}

class HouseAdNetworkTest : public ::testing::Test {
protected:
    void Install(HouseAdSettings s = Quick()) {
        net = &HouseAdNetwork::Install(eng, s);
        // The hook reads the flag whenever it is called, so a test goes offline by setting online,
        // without installing again.
        net->SetReachability([this] { return online.load(); });
    }
    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            // One frame at a time, with a wait after each, so that what fell due in a frame has
            // been heard before the next one runs.
            eng.RunFrames(1, 1.0 / 60);
            net->WaitIdle();
        }
    }
    // The extra frame makes sure the time has passed in spite of the cut to a whole number: 0.15 s
    // is 9 frames and runs 10, about 0.167 s.
    void Seconds(double s) { Step(static_cast<int>(s * 60) + 1); }
    // Runs past the 0.1 s latency of Quick(), so the slot comes back ready to show and h already
    // holds "loaded". That is why the lists expected below begin with it.
    HouseAdNetwork::SlotId Loaded(AdFormat format, Heard& h) {
        auto slot = net->Create(format, "unit", Listen(h));
        net->Load(slot, {});
        Seconds(0.15);
        return slot;
    }

    engine::Engine eng;
    // Only the address of what Install returned; the fixture never deletes it.
    HouseAdNetwork* net = nullptr;
    std::atomic<bool> online{true};
};

TEST_F(HouseAdNetworkTest, ALoadAnswersAfterItsLatencyWithWhatTheSettingsSay) {
    struct Case {
        const char* name;
        float fill;
        bool online;
        std::string loadFailure, unit, answer;
    };
    const Case cases[] = {
        {"filled", 1, true, "", "unit", "loaded"},
        {"no fill", 0, true, "", "unit", std::string("failedToLoad: ") + HouseAdNetwork::kNoFillMessage},
        {"offline", 1, false, "", "unit", std::string("failedToLoad: ") + HouseAdNetwork::kNoNetworkMessage},
        {"set to fail", 1, true, "Server busy", "unit", "failedToLoad: Server busy"},
        {"no unit id", 1, true, "", "", std::string("failedToLoad: ") + HouseAdNetwork::kBadUnitMessage},
    };
    Install();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row starts again from Quick(), so a failure or fill rate set for one row does not
        // leak into the next.
        auto s = Quick();
        s.fillRate = c.fill;
        s.loadFailure = c.loadFailure;
        net->SetSettings(s);
        online = c.online;
        Heard h;
        auto slot = net->Create(AdFormat::Interstitial, c.unit, Listen(h));
        net->Load(slot, {});
        Step(3);  // 0.05 s: not yet
        EXPECT_TRUE(h.All().empty());
        // Seven more frames make ten in all, about 0.167 s, which is past the 0.1 s latency.
        // Failures are held to the same wait as a filled load.
        Seconds(0.1);
        // The whole list is compared, so an answer given twice would fail too.
        EXPECT_EQ(h.All(), std::vector<std::string>{c.answer});
        EXPECT_EQ(net->IsReady(slot), c.answer == "loaded");
        // The callbacks refer to h, which ends with this pass of the loop, so the slot must go
        // first.
        net->Destroy(slot);
    }
}

TEST_F(HouseAdNetworkTest, AnInterstitialClosesOnlyAfterItsWait) {
    Install();
    Heard h;
    auto slot = Loaded(AdFormat::Interstitial, h);
    ASSERT_TRUE(net->Show(slot));
    Step();
    EXPECT_TRUE(net->Shown().showing);
    EXPECT_FALSE(net->Shown().canClose);
    // One frame, about 0.017 s, into a wait of 0.2 s: the press must be ignored, not remembered
    // for later.
    net->PressClose();
    Step();
    EXPECT_TRUE(net->Shown().showing) << "the close control is not there yet";
    Seconds(0.2);
    EXPECT_TRUE(net->Shown().canClose);
    net->PressClose();
    Step();
    EXPECT_FALSE(net->Shown().showing);
    // An interstitial has no end to watch, so a close by its control counts as completed, unlike a
    // video closed early.
    EXPECT_EQ(h.All(), (std::vector<std::string>{"loaded", "opened", "closed completed"}));
    EXPECT_FALSE(net->IsReady(slot)) << "shown once, then used up";
    EXPECT_FALSE(net->Show(slot));
}

TEST_F(HouseAdNetworkTest, AVideoRewardsOnlyWhenWatchedToItsEnd) {
    Install();
    {
        Heard h;
        auto slot = Loaded(AdFormat::Rewarded, h);
        ASSERT_TRUE(net->Show(slot));
        // Thirteen frames, about 0.217 s, leave roughly 0.28 s of the 0.5 s video, hence the bound
        // below.
        Seconds(0.2);
        EXPECT_TRUE(net->Shown().canClose) << "a video may be closed at any time";
        EXPECT_GT(net->Shown().remaining, 0.2);
        net->PressClose();
        Step();
        EXPECT_EQ(h.All(), (std::vector<std::string>{"loaded", "opened", "closed skipped"}));
    }
    {
        Heard h;
        auto slot = Loaded(AdFormat::Rewarded, h);
        ASSERT_TRUE(net->Show(slot));
        Seconds(0.55);
        // The 0.55 s run past the video's 0.5 s, and the time left stops at exactly zero instead
        // of going negative.
        EXPECT_EQ(net->Shown().remaining, 0);
        net->PressClose();
        Step();
        EXPECT_EQ(h.All(),
                  (std::vector<std::string>{"loaded", "opened", "rewarded 1 coins", "closed completed"}));
    }
}

TEST_F(HouseAdNetworkTest, AFailedShowIsReportedAndNothingOpens) {
    Install();
    Heard h;
    auto s = Quick();
    s.showFailure = "Player crashed";
    auto slot = Loaded(AdFormat::Rewarded, h);
    // Set after the load, so an advert that loaded normally meets the failure when it is shown.
    net->SetSettings(s);
    EXPECT_TRUE(net->Show(slot)) << "the show was tried: its failure comes as an event";
    Step();
    EXPECT_FALSE(net->Shown().showing);
    EXPECT_EQ(h.All(), (std::vector<std::string>{"loaded", "failedToShow: Player crashed"}));
}

TEST_F(HouseAdNetworkTest, NothingIsHeardFromADestroyedAdvert) {
    Install();
    Heard h;
    auto slot = net->Create(AdFormat::Interstitial, "unit", Listen(h));
    net->Load(slot, {});
    // No frame has run since the load was asked for, so its answer is still pending when the slot
    // goes.
    net->Destroy(slot);
    // Three times the load latency: a late answer would have shown up by now.
    Seconds(0.3);
    EXPECT_TRUE(h.All().empty());
    EXPECT_FALSE(net->IsReady(slot));
    EXPECT_FALSE(net->Show(slot));
}

TEST_F(HouseAdNetworkTest, AnAdvertDestroyedOnScreenStaysUntilClosedAndIsHeardByNobody) {
    Install();
    Heard h, other;
    auto slot = Loaded(AdFormat::Interstitial, h);
    // Both adverts are loaded before either is shown, so the refusal further down can only come
    // from the screen being taken.
    auto next = Loaded(AdFormat::Interstitial, other);
    ASSERT_TRUE(net->Show(slot));
    Step();
    net->Destroy(slot);  // as an app loading a new advert in its place
    Step();
    EXPECT_TRUE(net->Shown().showing) << "the person at the screen still sees it";
    // The one counted is next: a destroyed slot leaves the count at once, even while its advert is
    // on screen.
    EXPECT_EQ(net->LiveSlots(AdFormat::Interstitial), 1);
    // True again means only that the show was tried; the refusal comes as an event in the next
    // step.
    EXPECT_TRUE(net->Show(next));
    Step();
    EXPECT_EQ(other.All(), (std::vector<std::string>{"loaded", "failedToShow: Another advert is showing"}));
    Seconds(Quick().closeDelay);
    net->PressClose();
    Step();
    EXPECT_FALSE(net->Shown().showing);
    EXPECT_EQ(net->LiveSlots(AdFormat::Interstitial), 1) << "gone once closed";
    EXPECT_EQ(h.All(), (std::vector<std::string>{"loaded", "opened"})) << "no close is heard";
}

TEST_F(HouseAdNetworkTest, WithNobodyThereAShownAdvertClosesItself) {
    struct Case {
        const char* name;
        AdFormat format;
        // Passed on as autoWatchRewarded: it decides whether a video that closes itself is first
        // played to its end.
        bool watch;
        std::vector<std::string> heard;
    };
    const Case cases[] = {
        {"interstitial", AdFormat::Interstitial, false, {"loaded", "opened", "closed completed"}},
        {"video, closed early", AdFormat::Rewarded, false, {"loaded", "opened", "closed skipped"}},
        {"video watched",
         AdFormat::Rewarded,
         true,
         {"loaded", "opened", "rewarded 1 coins", "closed completed"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto s = Quick();
        s.autoClose = true;
        s.autoWatchRewarded = c.watch;
        Install(s);
        Heard h;
        auto slot = Loaded(c.format, h);
        ASSERT_TRUE(net->Show(slot));
        // Long enough for the 0.2 s close wait and the whole 0.5 s video. PressClose is never
        // called here.
        Seconds(0.6);
        EXPECT_FALSE(net->Shown().showing);
        EXPECT_EQ(h.All(), c.heard);
    }
}

// A replayed run sees each answer at the frame it fell due, even when the
// network's thread is slow to get to it; the answer still runs on that thread.
TEST_F(HouseAdNetworkTest, InLockstepAnEventHasRunWhenTheCallThatMadeItDueReturns) {
    auto s = Quick();
    s.lockstep = true;
    Install(s);
    const auto sleeper = [] { std::this_thread::sleep_for(std::chrono::milliseconds(100)); };
    Heard h;
    // Starts as true, so the check below also fails if the callback never ran.
    std::atomic<bool> onMainThread{true};
    AdEvents events = Listen(h);
    events.loaded = [&h, &onMainThread, main = std::this_thread::get_id()] {
        onMainThread = std::this_thread::get_id() == main;
        h.Add("loaded");
    };
    net->After(0.1, sleeper);  // due with the answer and before it: the thread is busy then
    auto slot = net->Create(AdFormat::Interstitial, "unit", events);
    net->Load(slot, {});
    // Frames of 1/64 s add up exactly: the answer (0.1 s) falls due in the seventh.
    for (int frame = 1; frame <= 7; ++frame) {
        // Calls the engine directly, because the WaitIdle in Step would hide an event that ran
        // late.
        eng.RunFrames(1, 1.0 / 64);
        // Six frames make 0.09375 s and seven make 0.109375 s, so the 0.1 s is crossed in the
        // seventh and not before.
        EXPECT_EQ(h.All().size(), frame == 7 ? 1u : 0u) << "frame " << frame;
        EXPECT_EQ(net->IsReady(slot), frame == 7) << "frame " << frame;
    }
    EXPECT_FALSE(onMainThread);
    net->After(0, sleeper);
    eng.RunFrames(1, 1.0 / 64);  // out of step, the thread would still be asleep at the show
    ASSERT_TRUE(net->Show(slot));
    // Nothing waits between the show and this check: in lockstep the opened event has run by the
    // time Show returns.
    EXPECT_EQ(h.All(), (std::vector<std::string>{"loaded", "opened"}));
}

TEST_F(HouseAdNetworkTest, AFullScreenAdvertIsDrawnOverEverything) {
    Install();
    engine::Object* scene = eng.CreateObject("SceneRoot");
    Heard h;
    auto slot = Loaded(AdFormat::Interstitial, h);
    // One root is made before the load and one after it; neither may come after the adverts' root
    // once the advert is up.
    engine::Object* later = eng.CreateObject("MadeAfterTheAdverts");
    ASSERT_TRUE(net->Show(slot));
    Step();
    const auto& roots = eng.Roots();
    ASSERT_FALSE(roots.empty());
    EXPECT_EQ(roots.back()->name, "HouseAdverts") << "the adverts' root stays last, so it draws on top";
    EXPECT_NE(roots.back(), scene);
    EXPECT_NE(roots.back(), later);
}

TEST_F(HouseAdNetworkTest, TheBackButtonBelongsToTheAdvertWhileItIsUp) {
    auto events = std::make_unique<engine::EventSystem>(eng);
    // SetInput takes over the object, so this pointer is kept for pressing Back and is good only
    // while the engine holds it.
    engine::EventSystem* es = events.get();
    eng.SetInput(std::move(events));
    Install();
    int screenBacks = 0;
    eng.CreateObject("Screen")->AddComponent<engine::BackHandler>()->onBack = [&] { ++screenBacks; };
    Heard h;
    auto slot = Loaded(AdFormat::Interstitial, h);
    ASSERT_TRUE(net->Show(slot));
    Step();
    // Too early to close, yet the press is still used up: it must not fall through to the screen's
    // handler.
    es->Back();
    Step();
    EXPECT_TRUE(net->Shown().showing) << "not before the advert may be closed";
    Seconds(0.2);
    es->Back();
    Step(2);
    EXPECT_FALSE(net->Shown().showing);
    EXPECT_EQ(screenBacks, 0) << "the screen below heard nothing";
    es->Back();
    // No step is needed here: the handler has run by the time Back returns.
    EXPECT_EQ(screenBacks, 1) << "and has the back button again";
}

}  // namespace
