// The running engine and the live component of a kind per engine: a scope
// names the engine code runs for, a component registers in its own engine,
// and destroying it (or its engine) empties the slot.
#include <gtest/gtest.h>

#include <memory>

#include "engine/Component.h"
#include "engine/Current.h"
#include "engine/Engine.h"
#include "engine/Object.h"

namespace {

// A one-of-a-kind component, registered the way the game's are.
class Unique : public engine::Component {
public:
    static Unique* Inst() { return engine::Current<Unique>::Get(); }
    engine::Engine* seenInAwake = nullptr;
    void Awake() override {
        engine::Current<Unique>::Set(*this);
        seenInAwake = &engine::Engine::Current();
    }
    void OnDestroy() override { engine::Current<Unique>::Clear(*this); }
};

// Registers itself and leaves the clearing to the engine.
class Forgetful : public engine::Component {
public:
    void Awake() override { engine::Current<Forgetful>::Set(*this); }
};

struct Kept {
    int value = 0;
};

}  // namespace

TEST(CurrentEngine, AScopeNamesTheEngineAndUnscopedCodeGetsTheNewestLiveOne) {
    auto a = std::make_unique<engine::Engine>();
    auto b = std::make_unique<engine::Engine>();
    EXPECT_EQ(&engine::Engine::Current(), b.get());
    {
        engine::Engine::Scope outer(*a);
        EXPECT_EQ(&engine::Engine::Current(), a.get());
        {
            engine::Engine::Scope inner(*b);
            EXPECT_EQ(&engine::Engine::Current(), b.get());
        }
        EXPECT_EQ(&engine::Engine::Current(), a.get());
    }
    // Gone out of the order they were made: the one left stays current, and none after both.
    a.reset();
    EXPECT_EQ(&engine::Engine::Current(), b.get());
    b.reset();
    EXPECT_FALSE(engine::Engine::HasCurrent());
}

TEST(CurrentEngine, AComponentIsTheLiveOneOfItsOwnEngineWhicheverRuns) {
    engine::Engine a, b;
    Unique* inA = nullptr;
    {
        // Built while the other engine is the one in scope.
        engine::Engine::Scope scope(b);
        inA = a.CreateObject("A")->AddComponent<Unique>();
    }
    EXPECT_EQ(inA->seenInAwake, &a);
    Unique* inB = b.CreateObject("B")->AddComponent<Unique>();
    EXPECT_EQ(engine::Current<Unique>::In(a), inA);
    EXPECT_EQ(engine::Current<Unique>::In(b), inB);
    EXPECT_EQ(engine::Current<Unique>::Of(*inA), inA);
    {
        engine::Engine::Scope scope(a);
        EXPECT_EQ(Unique::Inst(), inA);
    }
    EXPECT_EQ(Unique::Inst(), inB);  // unscoped: the newest engine's

    // A second one of the kind takes over; the first one's end does not empty its slot.
    Unique* second = a.CreateObject("A2")->AddComponent<Unique>();
    EXPECT_EQ(engine::Current<Unique>::In(a), second);
    inA->GetObject().Destroy();
    a.FlushDestroyed();
    EXPECT_EQ(engine::Current<Unique>::In(a), second);
    second->GetObject().Destroy();
    a.FlushDestroyed();
    EXPECT_EQ(engine::Current<Unique>::In(a), nullptr);
    EXPECT_EQ(engine::Current<Unique>::In(b), inB);

    // One that never clears its slot is taken out by the engine when destroyed.
    auto* forgetful = b.CreateObject("F")->AddComponent<Forgetful>();
    EXPECT_EQ(engine::Current<Forgetful>::In(b), forgetful);
    forgetful->Destroy();
    b.FlushDestroyed();
    EXPECT_EQ(engine::Current<Forgetful>::In(b), nullptr);
}

TEST(CurrentEngine, KeptStateIsPerEngineAndOutlivesASceneChange) {
    engine::Engine::RegisterScene("CurrentTest.Empty", [](engine::Engine&) {});
    engine::Engine a, b;
    a.Kept<Kept>().value = 3;
    a.LoadSceneNow("CurrentTest.Empty");
    EXPECT_EQ(a.Kept<Kept>().value, 3);
    EXPECT_EQ(b.Kept<Kept>().value, 0);
}

// The frame opens its own engine's scope: what runs in it sees that engine.
TEST(CurrentEngine, AFrameRunsInItsOwnEnginesScope) {
    class Probe : public engine::Component {
    public:
        engine::Engine* seen = nullptr;
        void Update() override { seen = &engine::Engine::Current(); }
    };
    engine::Engine a, b;
    auto* pa = a.CreateObject("P")->AddComponent<Probe>();
    auto* pb = b.CreateObject("P")->AddComponent<Probe>();
    a.Frame(1.0 / 60);
    b.Frame(1.0 / 60);
    EXPECT_EQ(pa->seen, &a);
    EXPECT_EQ(pb->seen, &b);
}
