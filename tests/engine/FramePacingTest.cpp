// What the window loop asks before it sleeps: how soon the engine has work.
// Each row builds one kind of pending work on a fresh engine and names the
// answer expected; the pacing rule itself is a table of frame timings.
#include <gtest/gtest.h>

#include <functional>

#include "backends/physics/CircleCollider2D.h"
#include "backends/physics/Physics2D.h"
#include "backends/physics/Rigidbody2D.h"
#include "backends/render/WindowLoop.h"
#include "engine/EngineTestUtil.h"
#include "engine/ui/ParticleBurst.h"

using namespace engine;

namespace {

// The answer expected when nothing is scheduled; the rows below use it to tell "no work" from 0,
// which means work on the very next frame.
constexpr double kNone = Engine::kNoPendingWork;

// Overrides nothing, so once it has started, the only work it can have is what a test schedules on
// it.
class Idle : public Component {};

class Animating : public Component {
public:
    // Lets a row stop the animation while the component stays enabled, apart from the rows that
    // disable the component or deactivate its object.
    bool animating = true;
    bool WantsFrames() const override { return animating; }
};

// Builds a case's work from its Start, so every kind of work is made at the same moment.
class Host : public Component {
public:
    // Must be set before the first frame, since Start calls it unconditionally and an empty
    // std::function throws.
    std::function<void(Engine&, Component&)> build;
    void Start() override { build(Engine::Current(), *this); }
};

class Sleeper : public Component {
public:
    // Filled in after AddComponent and before Start, which turns it into a running sequence.
    std::function<Sequence()> body;
    void Start() override { StartSequence(body()); }
};

// The seconds are taken by value, so the coroutine keeps its own copy after the lambda that made
// it has returned.
Sequence WaitSeconds(double s) {
    co_await Wait(s);
}
Sequence WaitReal(double s) {
    co_await WaitRealtime(s);
}
Sequence WaitFrame() {
    // Loops forever so that a wait is still pending whenever the engine is asked; a single wait
    // could already be over.
    for (;;) co_await NextFrame();
}
Sequence WaitStep() {
    for (;;) co_await NextPhysicsStep();
}

Object* WithSequence(Engine& e, std::function<Sequence()> body) {
    Object* o = e.CreateObject("sleeper");
    o->AddComponent<Sleeper>()->body = std::move(body);
    return o;
}

// Gravity is switched off so that the body gains no speed by itself; otherwise the "body at rest"
// row would have a moving body.
Rigidbody2D* Body(Engine& e) {
    Object* o = e.CreateObject("disc");
    auto* rb = o->AddComponent<Rigidbody2D>();
    rb->SetGravityScale(0);
    o->AddComponent<CircleCollider2D>()->SetRadius(0.1f);
    return rb;
}

}  // namespace

TEST(FramePacing, SecondsUntilWorkNamesTheSoonestWork) {
    struct Case {
        const char* name;
        std::function<void(Engine&, Component&)> build;
        double expected;
    };
    // Three kinds of answer are expected: 0 for work that needs the next frame, the seconds left
    // for timed work, and kNone when nothing is due.
    const Case cases[] = {
        {"nothing but a component that only reacts", [](Engine&, Component&) {}, kNone},
        {"a component that animates",
         [](Engine& e, Component&) { e.CreateObject("o")->AddComponent<Animating>(); }, 0},
        {"an animating component switched off",
         [](Engine& e, Component&) { e.CreateObject("o")->AddComponent<Animating>()->SetEnabled(false); },
         kNone},
        {"an animating component on an inactive object",
         [](Engine& e, Component&) {
             Object* o = e.CreateObject("o");
             o->AddComponent<Animating>();
             o->SetActive(false);
         },
         kNone},
        {"an animating component that has stopped",
         [](Engine& e, Component&) { e.CreateObject("o")->AddComponent<Animating>()->animating = false; },
         kNone},
        {"a running tween",
         [](Engine& e, Component&) {
             // A 5 s tween is still running after the single frame, and the answer is 0, not 5,
             // because it changes something on every frame until it ends.
             e.Tweens().Scale(e.CreateObject("o"), {2, 2, 1}, 5);
         },
         0},
        {"a delayed call in 2 s",
         [](Engine&, Component& c) {
             c.Invoke(
                 "later", [] {}, 2);
         },
         2},
        {"a repeating call every 0.05 s",
         [](Engine&, Component& c) {
             // First delay and interval are both 0.05 s, so the expected answer is the same before
             // the first call and right after it.
             c.InvokeRepeating(
                 "tick", [] {}, 0.05f, 0.05f);
         },
         0.05},
        {"a cancelled call",
         [](Engine&, Component& c) {
             c.Invoke(
                 "later", [] {}, 2);
             c.CancelInvoke("later");
         },
         kNone},
        {"a sequence waiting 1.5 s",
         [](Engine& e, Component&) { WithSequence(e, [] { return WaitSeconds(1.5); }); }, 1.5},
        {"a sequence waiting 3 real seconds",
         [](Engine& e, Component&) { WithSequence(e, [] { return WaitReal(3); }); }, 3},
        {"a sequence waiting for frames", [](Engine& e, Component&) { WithSequence(e, WaitFrame); }, 0},
        {"a sequence waiting for physics steps", [](Engine& e, Component&) { WithSequence(e, WaitStep); }, 0},
        {"the soonest of a call and a sequence",
         [](Engine& e, Component& c) {
             // The call is due in 4 s and the sequence in 0.5 s, so 0.5 comes out only if the two
             // kinds of timed work are compared with each other.
             c.Invoke(
                 "later", [] {}, 4);
             WithSequence(e, [] { return WaitSeconds(0.5); });
         },
         0.5},
        {"work another thread posted for the next frame",
         [](Engine& e, Component&) { e.MainQueue()->Post([] {}); }, 0},
        {"a body at rest", [](Engine& e, Component&) { Body(e); }, kNone},
        {"a moving body",
         [](Engine& e, Component&) {
             Body(e)->SetVelocity({1, 0});
         },
         0},
        {"a body with a force waiting",
         [](Engine& e, Component&) {
             Body(e)->AddForce({5, 0});
         },
         0},
        {"a body spinning", [](Engine& e, Component&) { Body(e)->SetAngularVelocity(90); }, 0},
        {"particles in flight",
         [](Engine& e, Component&) { e.CreateObject("burst")->AddComponent<ParticleBurst>()->Play(); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new engine for each row keeps one row's pending work from answering for the next.
        Engine e;
        e.CreateObject("host")->AddComponent<Host>()->build = c.build;
        // Asked after a frame, as the window loop asks.
        e.RunFrames(1);
        // The tolerance absorbs float delays widened to double, such as 0.05f.
        EXPECT_NEAR(e.SecondsUntilWork(), c.expected, 1e-4);
    }
}

TEST(FramePacing, ASceneChangeAskedForIsWork) {
    Engine::RegisterScene("PacingNext", [](Engine&) {});
    Engine e;
    // LoadScene only asks for the change, which leaves it pending until the next frame. The scene
    // builds nothing, so no work remains once that frame has run.
    e.LoadScene("PacingNext");
    EXPECT_EQ(e.SecondsUntilWork(), 0);
    e.RunFrames(1);
    EXPECT_EQ(e.SecondsUntilWork(), kNone);
}

TEST(FramePacing, AComponentYetToStartIsWork) {
    Engine e;
    // Idle has no Start of its own, yet it still counts as work until the engine has taken it
    // through its first frame.
    e.CreateObject("o")->AddComponent<Idle>();
    EXPECT_EQ(e.SecondsUntilWork(), 0) << "its Start runs on the next frame";
    e.RunFrames(1);
    EXPECT_EQ(e.SecondsUntilWork(), kNone);
}

TEST(FramePacing, TimedWorkComesCloserAsTimePasses) {
    Engine e;
    auto* c = e.CreateObject("o")->AddComponent<Idle>();
    bool called = false;
    // The call is made before any frame runs, so the first 0.25 s already counts: 1.0 - 0.25
    // leaves 0.75, and three more such frames reach 1.0. Each frame stays under the engine's
    // catch-up cap of a third of a second, so no time is cut off.
    c->Invoke(
        "later", [&] { called = true; }, 1.0f);
    e.RunFrames(1, 0.25);
    EXPECT_NEAR(e.SecondsUntilWork(), 0.75, 1e-3);
    e.RunFrames(3, 0.25);
    EXPECT_TRUE(called);
    EXPECT_EQ(e.SecondsUntilWork(), kNone) << "a call once made is no more work";
}

TEST(FramePacing, TheLoopKeepsTheRateWhileAnimatingAndSleepsUntilInputWhenIdle) {
    constexpr double kInterval = 1.0 / 60.0;
    struct Case {
        const char* name;
        double untilWork, spent;
        double wait;
        bool untilInput;
    };
    // Work due within one interval keeps the frame rate: the wait is the interval less the time
    // spent, never below 0, so 0.030 s spent out of about 0.0167 gives 0. Later work lets the loop
    // sleep until input, for the time to the work or the idle tick, whichever is shorter, less the
    // time spent: 0.1 - 0.002 = 0.098.
    const Case cases[] = {
        {"animating, a quick frame: the rest of the interval", 0, 0.004, kInterval - 0.004, false},
        {"animating, a slow frame: no wait", 0, 0.030, 0, false},
        {"work due sooner than a frame: the rate holds", kInterval / 2, 0.002, kInterval - 0.002, false},
        {"a timer in 0.1 s: sleep to it or to input", 0.1, 0.002, 0.098, true},
        {"a timer far away: the idle tick", 30, 0.002, WindowLoop::kIdleTick - 0.002, true},
        {"nothing at all: the idle tick", kNone, 0, WindowLoop::kIdleTick, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // NextWait works from these three numbers alone, so the rule is checked without a window
        // or real sleeping.
        WindowLoop::Wait w = WindowLoop::NextWait(c.untilWork, c.spent, kInterval);
        EXPECT_NEAR(w.seconds, c.wait, 1e-9);
        EXPECT_EQ(w.untilInput, c.untilInput);
    }
}
