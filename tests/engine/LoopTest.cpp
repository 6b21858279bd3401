// Frame order, the fixed step and its catch-up cap, and every kind of wait.
#include <string>
#include <vector>

#include "EngineTestUtil.h"

using namespace engine;

namespace {

// Records what the engine calls, in order, into a shared log.
struct Recorder : Component {
    std::shared_ptr<std::vector<std::string>> log;  // shared: the engine outlives the test body
    void Awake() override { log->push_back("Awake"); }
    void OnEnable() override { log->push_back("OnEnable"); }
    void Start() override { log->push_back("Start"); }
    void FixedUpdate() override { log->push_back("Fixed"); }
    void Update() override { log->push_back("Update"); }
    void OnDisable() override { log->push_back("OnDisable"); }
    void OnDestroy() override { log->push_back("OnDestroy"); }
};

struct StepCounter : PhysicsBackend {
    std::vector<std::string>* log;
    explicit StepCounter(std::vector<std::string>* l) : log(l) {}
    void Step(float) override { log->push_back("Physics"); }
};

struct Waiter : Component {
    std::vector<std::string> log;
    Sequence Run(WaitAwaiter w, std::string label) {
        log.push_back(label + ":begin");
        co_await w;
        log.push_back(label + ":end");
    }
};

}  // namespace

TEST_F(EngineTest, LifecycleOrderAndFixedStepsPerFrame) {
    std::vector<std::string> log;
    eng.SetPhysics(std::make_unique<StepCounter>(&log));
    // Awake waits for the end of the build, so it sees the fields the builder set.
    auto shared = std::make_shared<std::vector<std::string>>();
    auto& log2 = *shared;
    eng.BeginBuild();
    auto* rec = eng.CreateObject("rec")->AddComponent<Recorder>();
    rec->log = shared;
    eng.EndBuild();
    EXPECT_EQ(log2, (std::vector<std::string>{"Awake", "OnEnable"}));

    log2.clear();
    Frames(1, 0.02);  // exactly one step due
    EXPECT_EQ(log2, (std::vector<std::string>{"Start", "Fixed", "Update"}));

    log2.clear();
    Frames(1, 0.05);  // 0.05 s: two steps now, 0.01 s carried
    EXPECT_EQ(log2, (std::vector<std::string>{"Fixed", "Fixed", "Update"}));
    log2.clear();
    Frames(1, 0.01);  // carried 0.01 + 0.01 = one more step
    EXPECT_EQ(log2, (std::vector<std::string>{"Fixed", "Update"}));

    rec->GetObject().Destroy();
    log2.clear();
    Frames(1, 0.0);
    EXPECT_EQ(log2, (std::vector<std::string>{"Update", "OnDisable", "OnDestroy"}));
}

TEST_F(EngineTest, CatchUpIsCappedAtAThirdOfASecond) {
    std::vector<std::string> log;
    eng.SetPhysics(std::make_unique<StepCounter>(&log));
    Frames(1, 5.0);  // a five-second stall
    int steps = static_cast<int>(std::count(log.begin(), log.end(), "Physics"));
    EXPECT_EQ(steps, 16);  // 1/3 s of 0.02 s steps
    EXPECT_NEAR(eng.GetTime().time, 1.0 / 3.0, 1e-6);
    EXPECT_NEAR(eng.GetTime().realTime, 5.0, 1e-9);  // real time is not capped
}

TEST_F(EngineTest, EachWaitKindResumesInItsPhase) {
    struct Case {
        WaitAwaiter wait;
        int framesBeforeEnd;  // 1/60 s frames after which ":end" first appears
    };
    const Case cases[] = {
        {NextFrame(), 1},       {Wait(0.0), 1},  // a zero wait is still one frame
        {Wait(0.5), 30},        {WaitRealtime(0.25), 15},
        {NextPhysicsStep(), 2},  // the first 1/60 s frame has no step due yet
    };
    for (const Case& c : cases) {
        Engine e;
        auto* w = e.CreateObject("w")->AddComponent<Waiter>();
        w->StartSequence(w->Run(c.wait, "s"));
        ASSERT_EQ(w->log, (std::vector<std::string>{"s:begin"})) << "runs at once up to the first wait";
        int frames = 0;
        while (w->log.size() < 2 && frames < 100) {
            e.Frame(1.0 / 60.0);
            ++frames;
        }
        EXPECT_EQ(frames, c.framesBeforeEnd) << "wait kind " << static_cast<int>(c.wait.kind);
    }
}

TEST_F(EngineTest, PhysicsStepWaitResumesAfterTheStep) {
    std::vector<std::string> log;
    eng.SetPhysics(std::make_unique<StepCounter>(&log));
    struct PhysWaiter : Component {
        std::vector<std::string>* log;
        Sequence Run() {
            co_await NextPhysicsStep();
            log->push_back("resumed");
        }
    };
    auto* w = eng.CreateObject("w")->AddComponent<PhysWaiter>();
    w->log = &log;
    w->StartSequence(w->Run());
    Frames(1, 0.02);
    EXPECT_EQ(log, (std::vector<std::string>{"Physics", "resumed"}));
}

TEST_F(EngineTest, SequencesStopOnDeactivationAndDestructionButNotOnDisable) {
    struct Looper : Component {
        int ticks = 0;
        Sequence Run() {
            for (;;) {
                co_await NextFrame();
                ++ticks;
            }
        }
    };
    Object* parent = eng.CreateObject("parent");
    auto* a = eng.CreateObject("a", parent)->AddComponent<Looper>();
    auto* b = eng.CreateObject("b")->AddComponent<Looper>();
    auto* c = eng.CreateObject("c")->AddComponent<Looper>();
    for (auto* l : {a, b, c}) l->StartSequence(l->Run());
    Frames(2);
    EXPECT_EQ(a->ticks, 2);

    a->SetEnabled(false);      // disabling the component alone keeps it running
    parent->SetActive(false);  // ...but deactivating an ancestor stops it
    b->GetObject().Destroy();
    c->SetEnabled(false);
    Frames(3);
    EXPECT_EQ(a->ticks, 2);
    EXPECT_EQ(a->RunningSequences(), 0);
    EXPECT_EQ(c->ticks, 5);
    parent->SetActive(true);  // reactivation does not bring a stopped sequence back
    Frames(1);
    EXPECT_EQ(a->ticks, 2);
}

TEST_F(EngineTest, ASequenceThatDeactivatesItsOwnObjectStopsAtItsNextWait) {
    struct SelfStopper : Component {
        int after = 0;
        Sequence Run() {
            co_await NextFrame();
            GetObject().SetActive(false);
            ++after;  // the rest of this step still runs
            co_await NextFrame();
            ++after;
        }
    };
    auto* s = eng.CreateObject("s")->AddComponent<SelfStopper>();
    s->StartSequence(s->Run());
    Frames(3);
    EXPECT_EQ(s->after, 1);
}

TEST_F(EngineTest, NamedSequencesStartAndStopByName) {
    struct Spinner : Component {
        int ticks = 0;
        Sequence Spin() {
            for (;;) {
                co_await NextFrame();
                ++ticks;
            }
        }
        void Awake() override {
            RegisterSequence("StartRotating2D", [this] { return Spin(); });
        }
    };
    auto* s = eng.CreateObject("s")->AddComponent<Spinner>();
    EXPECT_FALSE(s->StartSequence("NoSuchSequence"));
    EXPECT_TRUE(s->StartSequence("StartRotating2D"));
    Frames(2);
    s->StopSequence("StartRotating2D");
    Frames(2);
    EXPECT_EQ(s->ticks, 2);
}

TEST_F(EngineTest, NamedCallsRepeatAfterTheirDelayAndCancelByName) {
    struct Caller : Component {};
    auto* c = eng.CreateObject("c")->AddComponent<Caller>();
    std::vector<double> once, repeats;
    c->Invoke(
        "TakeRoboTurn", [&] { once.push_back(eng.GetTime().time); }, 0.5f);
    c->InvokeRepeating(
        "TurnAnimation", [&] { repeats.push_back(eng.GetTime().time); }, 0.2f, 0.1f);
    EXPECT_TRUE(c->IsInvoking("TakeRoboTurn"));
    eng.RunSeconds(0.45, 0.05);
    EXPECT_TRUE(once.empty());
    ASSERT_EQ(repeats.size(), 3u);  // 0.2, 0.3, 0.4
    EXPECT_NEAR(repeats[0], 0.2, 1e-6);
    EXPECT_NEAR(repeats[1], 0.3, 1e-6);
    eng.RunSeconds(0.1, 0.05);
    ASSERT_EQ(once.size(), 1u);
    EXPECT_NEAR(once[0], 0.5, 1e-6);
    EXPECT_FALSE(c->IsInvoking("TakeRoboTurn"));

    c->CancelInvoke("TurnAnimation");
    size_t n = repeats.size();
    eng.RunSeconds(0.5, 0.05);
    EXPECT_EQ(repeats.size(), n);
}

TEST_F(EngineTest, NamedCallsDieWithTheirComponent) {
    struct Caller : Component {};
    auto* c = eng.CreateObject("c")->AddComponent<Caller>();
    int calls = 0;
    c->Invoke(
        "HideFoul", [&] { ++calls; }, 0.1f);
    c->GetObject().Destroy();
    eng.RunSeconds(0.5);
    EXPECT_EQ(calls, 0);
}

TEST_F(EngineTest, StartWaitsUntilTheComponentIsActive) {
    auto shared = std::make_shared<std::vector<std::string>>();
    auto& log = *shared;
    eng.BeginBuild();
    Object* o = eng.CreateObject("hidden");
    o->SetActive(false);
    auto* r = o->AddComponent<Recorder>();
    r->log = shared;
    eng.EndBuild();
    Frames(2);
    EXPECT_TRUE(log.empty()) << "nothing runs on an inactive object, not even Awake";
    o->SetActive(true);
    Frames(1);  // the two frames before left 1/30 s in the accumulator: a step is due
    EXPECT_EQ(log, (std::vector<std::string>{"Awake", "OnEnable", "Start", "Fixed", "Update"}));
}

namespace {

// Components that have only some of the phase callbacks, some through a base
// class, each writing its name and phase into one log.
struct Named : Component {
    std::string name;
    std::vector<std::string>* log = nullptr;
    void Say(const char* what) { log->push_back(name + ":" + what); }
};
struct StartOnly : Named {
    void Start() override { Say("Start"); }
};
struct FixedOnly : Named {
    void FixedUpdate() override { Say("Fixed"); }
};
struct UpdateOnly : Named {
    void Update() override { Say("Update"); }
};
struct UpdateFromBase : UpdateOnly {};  // its Update is its base class's
// Adds an UpdateOnly in its own Start, and destroys another component in its FixedUpdate.
struct Spawner : Named {
    Component* victim = nullptr;
    void Start() override {
        Say("Start");
        auto* late = GetObject().AddComponent<UpdateOnly>();
        late->name = "late";
        late->log = log;
    }
    void FixedUpdate() override {
        Say("Fixed");
        if (victim) victim->GetObject().Destroy();
        victim = nullptr;
    }
};

}  // namespace

TEST_F(EngineTest, EachPhaseCallsWhatEachClassHasInCreationOrder) {
    std::vector<std::string> log;
    auto add = [&]<class T>(T* c, const char* name) {
        c->name = name;
        c->log = &log;
        return c;
    };
    Object* o = eng.CreateObject("o");
    add(o->AddComponent<UpdateOnly>(), "u1");
    auto* spawner = add(o->AddComponent<Spawner>(), "spawner");
    add(o->AddComponent<StartOnly>(), "s1");
    add(o->AddComponent<UpdateFromBase>(), "inherited");
    auto* off = add(o->AddComponent<StartOnly>(), "off");
    off->SetEnabled(false);
    Object* doomed = eng.CreateObject("doomed");
    add(doomed->AddComponent<FixedOnly>(), "f1");
    add(doomed->AddComponent<UpdateOnly>(), "u2");
    spawner->victim = doomed->GetComponent<FixedOnly>();
    Object* hidden = eng.CreateObject("hidden");
    hidden->SetActive(false);
    add(hidden->AddComponent<FixedOnly>(), "f2");

    Frames(1, 0.02);  // one step: Start (the late one too), Fixed, Update
    EXPECT_EQ(log, (std::vector<std::string>{"spawner:Start", "s1:Start", "spawner:Fixed", "f1:Fixed",
                                             "u1:Update", "inherited:Update", "u2:Update", "late:Update"}));
    log.clear();
    Frames(1, 0.02);  // the doomed object went at the end of the last frame
    EXPECT_EQ(log,
              (std::vector<std::string>{"spawner:Fixed", "u1:Update", "inherited:Update", "late:Update"}));
    log.clear();
    hidden->SetActive(true);
    off->SetEnabled(true);
    Frames(1, 0.02);  // started late, each joins its phase in its place
    EXPECT_EQ(log, (std::vector<std::string>{"off:Start", "spawner:Fixed", "f2:Fixed", "u1:Update",
                                             "inherited:Update", "late:Update"}));
}
