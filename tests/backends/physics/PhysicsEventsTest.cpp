// Trigger enter/stay/exit, collision enter, and what callbacks may do meanwhile.
#include <algorithm>

#include "PhysicsTestUtil.h"
#include "engine/Handle.h"

using namespace engine;

// Centres nearer than 0.15 + 0.105 = 0.255 overlap. At 3 units a second the coin moves 0.06 a
// step, so from x -0.6 it is inside from about the sixth step to the fourteenth and leaves on the
// next.
TEST_F(PhysicsTest, TriggerEnterOnceStayEveryOverlappingStepExitOnLeaving) {
    Object* pocket = Disc("pocket", {0, 0}, 0.15f, false);
    Col(pocket)->SetIsTrigger(true);
    Object* coin = Disc("coin", {-0.6f, 0}, 0.105f, true);
    Rb(coin)->SetVelocity({3, 0});
    auto* atPocket = Record(pocket);
    auto* atCoin = Record(coin);

    int overlappingSteps = 0;
    for (int step = 0; step < 30; ++step) {
        atPocket->log.clear();
        // Read before the step, to tell a coin that has just left from one that was never in.
        bool wasOverlapping = overlappingSteps > 0 && std::fabs(coin->Position().x) < 0.255f;
        Steps(1);
        bool overlapping = std::fabs(coin->Position().x) < 0.255f;
        overlappingSteps += overlapping;
        // Stays empty while the coin is outside, so a stray event fails as surely as a missing
        // one. The first overlapping step brings both an enter and a stay.
        std::vector<std::string> expected;
        if (wasOverlapping && !overlapping) expected = {"exit:coin"};
        if (overlapping && overlappingSteps == 1)
            expected = {"enter:coin", "stay:coin"};
        else if (overlapping)
            expected = {"stay:coin"};
        EXPECT_EQ(atPocket->log, expected) << "step " << step << " x " << coin->Position().x;
    }
    EXPECT_GT(overlappingSteps, 5);
    EXPECT_EQ(atCoin->Count("enter:pocket"), 1) << "the other side hears it too";
    EXPECT_EQ(atCoin->Count("stay:pocket"), overlappingSteps);
    EXPECT_EQ(atCoin->Count("exit:pocket"), 1);
    EXPECT_EQ(atCoin->Count("hit:pocket"), 0);
}

// Each case ends an overlap in another way and expects the side that remains to hear one exit
// without waiting for a physics step. Every round makes a new pair, because the act may leave
// either one unusable.
TEST_F(PhysicsTest, OverlapsEndAtOnceWhenEitherSideGoes) {
    struct Case {
        const char* what;
        const char* survivor;  // who must hear the exit
        std::function<void(Object* pocket, Object* coin)> act;
    };
    const Case cases[] = {
        {"coin collider disabled", "pocket", [](Object*, Object* c) { Col(c)->SetEnabled(false); }},
        {"coin deactivated", "pocket", [](Object*, Object* c) { c->SetActive(false); }},
        {"coin destroyed", "pocket", [](Object*, Object* c) { c->Destroy(); }},
        {"coin collider destroyed", "pocket", [](Object*, Object* c) { Col(c)->Destroy(); }},
        {"coin body removed (both static now)", "pocket", [](Object*, Object* c) { Rb(c)->Destroy(); }},
        {"pocket disabled", "coin", [](Object* p, Object*) { Col(p)->SetEnabled(false); }},
        {"pocket turned solid", "coin", [](Object* p, Object*) { Col(p)->SetIsTrigger(false); }},
    };
    for (const Case& c : cases) {
        Object* pocket = Disc("pocket", {0, 0}, 0.15f, false);
        Col(pocket)->SetIsTrigger(true);
        Object* coin = Disc("coin", {0.05f, 0}, 0.105f, true);
        // Some cases destroy the coin, after which the plain pointer must not be used; the Ref
        // tells at the end whether there is still a coin to remove.
        Ref<Object> coinRef(coin);
        Object* survivor = std::string(c.survivor) == "pocket" ? pocket : coin;
        // The recorder sits on the side that outlasts the act, as one on the other side could be
        // destroyed along with its log.
        auto* rec = Record(survivor);
        Steps(2);
        ASSERT_EQ(rec->Count(std::string("enter:") + (survivor == pocket ? "coin" : "pocket")), 1) << c.what;
        rec->log.clear();
        c.act(pocket, coin);
        eng.FlushDestroyed();  // destruction is due at the end of the frame
        // No step has run since the act, so this exit comes from the change itself.
        EXPECT_EQ(rec->log,
                  (std::vector<std::string>{std::string("exit:") + (survivor == pocket ? "coin" : "pocket")}))
            << c.what;
        rec->log.clear();
        Steps(3);
        // The log is searched and not expected to be empty: a pocket turned solid still overlaps
        // the coin and may report a collision.
        for (const std::string& e : rec->log) EXPECT_NE(e.rfind("stay", 0), 0u) << c.what << ": " << e;
        EXPECT_EQ(rec->Count("enter:coin") + rec->Count("enter:pocket"), 0) << c.what;
        // Both go before the next case, whose pair is made at the same place under the same names.
        pocket->Destroy();
        if (Object* left = coinRef.Get()) left->Destroy();
        Steps(1);
    }
}

// A component that points at a child of its object, as the striker does at its markers.
struct MarkerKeeper : engine::Component {
    // Not owned: the marker is a child of the same object and goes with it, so the pointer is good
    // only while that object is whole.
    Object* marker = nullptr;
    // Points to a counter outside the component, which can still be read once the component is
    // gone.
    int* exits = nullptr;
    void OnTriggerExit2D(engine::Collider2D&) override {
        ++*exits;
        marker->SetActive(false);  // freed already if its object is being torn down
    }
};

// Runs the teardown two ways, by destroying the striker alone and by dropping the engine. In both
// the striker's own exit must stay silent, since its handler would reach for a marker that may be
// freed already.
TEST_F(PhysicsTest, AnObjectTornDownOverATriggerHearsNoExitAfterItsChildrenGo) {
    for (bool wholeEngine : {false, true}) {
        // An engine of its own, because one of the rounds takes it down in the middle of the test.
        auto own = std::make_unique<engine::Engine>();
        engine::Physics2D::SetGravity({0, 0});
        Object* pocket = own->CreateObject("pocket");
        pocket->AddComponent<engine::CircleCollider2D>()->SetRadius(0.15f);
        Col(pocket)->SetIsTrigger(true);
        auto* atPocket = pocket->AddComponent<PhysicsRecorder>();
        Object* striker = own->CreateObject("striker");
        striker->SetPosition({0.05f, 0});
        striker->AddComponent<engine::Rigidbody2D>()->SetGravityScale(0);
        striker->AddComponent<engine::CircleCollider2D>()->SetRadius(0.105f);
        int strikerExits = 0;
        auto* keeper = striker->AddComponent<MarkerKeeper>();
        keeper->marker = own->CreateObject("marker", striker);
        keeper->exits = &strikerExits;
        // The overlap has to have begun, or there would be no exit to hold back.
        for (int i = 0; i < 2; ++i) own->Frame(kStep);
        ASSERT_EQ(atPocket->Count("enter:striker"), 1);
        if (wholeEngine) {
            own.reset();  // newest roots first: the striker with its marker, then the pocket
        } else {
            striker->Destroy();
            own->FlushDestroyed();
            // Checked in this branch alone: when the engine goes, the pocket and its recorder go
            // too.
            EXPECT_EQ(atPocket->Count("exit:striker"), 1) << "the pocket still hears it leave";
        }
        EXPECT_EQ(strikerExits, 0) << (wholeEngine ? "engine torn down" : "striker destroyed");
    }
}

namespace {

// Takes `n` handle slots and gives them back so that the table hands them out
// again in ascending order or the reverse: what is made next gets slots in its
// own order or against it (as after a match whose objects went newest first).
void HandSlotsBack(int n, bool reversed) {
    std::vector<uint32_t> slots;
    // All are taken before any is given back; releasing each at once could hand out the same slot
    // again and again.
    for (int i = 0; i < n; ++i) slots.push_back(engine::HandleTable::Acquire());
    std::sort(slots.begin(), slots.end());
    // With slots 4, 5 and 6, giving back 6, 5, 4 makes the next ones out 4, 5, 6; giving back 4,
    // 5, 6 makes them 6, 5, 4.
    if (!reversed) std::reverse(slots.begin(), slots.end());  // the last given back is the first out
    for (uint32_t s : slots) engine::HandleTable::Release(s);
}

}  // namespace

TEST_F(PhysicsTest, EntersOfOneStepComeInTheOrderTheCollidersJoinedWhateverTheirHandleSlots) {
    for (bool reversed : {false, true}) {
        auto own = std::make_unique<engine::Engine>();
        engine::Physics2D::SetGravity({0, 0});
        // Has to come before the pocket and the coins are made, as they are what should draw the
        // prepared slots.
        HandSlotsBack(64, reversed);
        Object* pocket = own->CreateObject("pocket");
        pocket->AddComponent<engine::CircleCollider2D>()->SetRadius(0.3f);
        Col(pocket)->SetIsTrigger(true);
        auto* atPocket = pocket->AddComponent<PhysicsRecorder>();
        std::vector<Object*> coins;
        for (const char* name : {"first", "second", "third"}) {
            Object* coin = own->CreateObject(name);
            // At x -0.1, 0 and 0.1, all well inside the pocket's 0.3, so the three enters fall in
            // the first step.
            coin->SetPosition({0.1f * static_cast<float>(coins.size()) - 0.1f, 0});
            coin->AddComponent<engine::Rigidbody2D>()->SetGravityScale(0);
            coin->AddComponent<engine::CircleCollider2D>()->SetRadius(0.05f);
            coins.push_back(coin);
        }
        // Without this the test could pass with both rounds running on the same slot order and
        // show nothing.
        ASSERT_EQ(coins[0]->HandleSlot() > coins[2]->HandleSlot(), reversed) << "the table's order as set up";
        own->Frame(kStep);
        std::vector<std::string> enters;
        for (const std::string& entry : atPocket->log)
            if (entry.rfind("enter:", 0) == 0) enters.push_back(entry);
        EXPECT_EQ(enters, (std::vector<std::string>{"enter:first", "enter:second", "enter:third"}))
            << (reversed ? "slots against the order of making" : "slots in the order of making");
    }
}

// The mover runs at 4 through a trigger into a resting coin, which carries the speed on to the
// wall. The 40 steps are 0.8 seconds, enough for the mover's 0.8 and the coin's 1.3 units at that
// speed.
TEST_F(PhysicsTest, CollisionEnterOnlyForSolidPairsWithTheVelocityBeforeImpact) {
    Object* mover = Disc("mover", {-1, 0}, 0.105f, true);
    Rb(mover)->SetVelocity({4, 0});
    Object* sensor = Box("sensor", {-0.5f, 0}, {0.1f, 1});
    Col(sensor)->SetIsTrigger(true);
    Object* coin = Disc("coin", {0, 0}, 0.105f, true);
    Object* wall = Box("wall", {1.5f, 0}, {0.2f, 3});
    // Box2D takes the larger bounciness: mover and coin swap velocities, the
    // coin then stops dead at the wall and never comes back.
    Col(mover)->SetMaterial({1.0f, 0.4f, 1.0f});
    auto* atMover = Record(mover);
    auto* atCoin = Record(coin);
    Steps(40);

    ASSERT_EQ(atMover->hits.size(), 1u) << "the trigger on the way is no collision";
    const Collision2D& m = atMover->hits[0];
    EXPECT_EQ(m.gameObject, coin);
    EXPECT_EQ(m.collider, Col(coin));
    // Seen from the object that gets the event: `collider` is the one it met, `otherCollider` its
    // own.
    EXPECT_EQ(m.otherCollider, Col(mover));
    EXPECT_EQ(m.rigidbody, Rb(coin));
    // The receiver's velocity less that of what it met: 4 - 0 for the mover, 0 - 4 for the coin
    // below.
    EXPECT_NEAR(m.relativeVelocity.x, 4.0f, 0.05f);
    EXPECT_NEAR(m.relativeVelocity.y, 0.0f, 1e-4f);
    // They touch with the mover's centre at x -0.21, so the point between them is at -0.105.
    EXPECT_NEAR(m.contactPoint.x, -0.105f, 0.02f);
    EXPECT_EQ(atMover->Count("enter:sensor"), 1);

    ASSERT_EQ(atCoin->hits.size(), 2u) << "the mover, then the wall";
    EXPECT_NEAR(atCoin->hits[0].relativeVelocity.x, -4.0f, 0.05f);
    EXPECT_EQ(atCoin->hits[1].gameObject, wall);
    EXPECT_EQ(atCoin->hits[1].rigidbody, nullptr) << "a static collider has no body";
    // Taken after the impact this would be near 0, since the coin stops at the wall.
    EXPECT_GT(atCoin->hits[1].relativeVelocity.x, 3.0f);
}

TEST_F(PhysicsTest, TheTriggerSwitchTakesEffectAtRunTime) {
    // The striker is placed over a coin as a trigger, then shot as a solid.
    Object* striker = Disc("striker", {0, 0}, 0.14f, true);
    Col(striker)->SetIsTrigger(true);
    Object* coin = Disc("coin", {0.2f, 0}, 0.105f, true);
    auto* rec = Record(striker);
    Steps(3);
    EXPECT_EQ(rec->Count("enter:coin"), 1);
    EXPECT_EQ(rec->Count("stay:coin"), 3);
    // Compared exactly: the centres are 0.2 apart, well under 0.245, and even the smallest push
    // would show.
    EXPECT_EQ(coin->Position().x, 0.2f) << "a trigger pushes nothing";

    rec->log.clear();
    Col(striker)->SetIsTrigger(false);
    // The setter itself ends the overlap; no step has run since the log was cleared.
    EXPECT_EQ(rec->log, (std::vector<std::string>{"exit:coin"}));
    Steps(10);
    EXPECT_EQ(rec->Count("hit:coin"), 1);
    EXPECT_GT(coin->Position().x - striker->Position().x, 0.245f - 2 * b2_linearSlop)
        << "solid again: the overlap is pushed apart, to within Box2D's slop";

    rec->log.clear();
    Col(striker)->SetIsTrigger(true);
    // Drives the coin back at 0.1 a step. Four steps carry it across the striker's centre, which a
    // solid striker would not allow.
    Rb(coin)->SetVelocity({-5, 0});
    Steps(4);
    EXPECT_EQ(rec->Count("hit:coin"), 0);
    EXPECT_EQ(rec->Count("enter:coin"), 1);
}

TEST_F(PhysicsTest, CallbacksMayDestroyAndDisableWhatTheyHear) {
    Object* pocket = Disc("pocket", {0, 0}, 0.15f, false);
    Col(pocket)->SetIsTrigger(true);
    auto* rec = Record(pocket);
    // Pocketing: the piece loses its body at once and its object at the end of the frame.
    rec->onEnter = [](Collider2D& other) {
        if (auto* rb = other.GetObject().GetComponent<Rigidbody2D>()) rb->Destroy();
        other.SetEnabled(false);
        other.GetObject().Destroy();
    };
    Object* a = Disc("a", {-0.4f, 0}, 0.105f, true);
    Object* b = Disc("b", {0.4f, 0}, 0.105f, true);
    Rb(a)->SetVelocity({5, 0});
    Rb(b)->SetVelocity({-5, 0});  // both arrive in the same step
    // The objects are gone after the steps, so the checks ask these and leave `a` and `b` alone.
    Ref<Object> ra(a), rbRef(b);
    Steps(10);
    EXPECT_FALSE(ra);
    EXPECT_FALSE(rbRef);
    EXPECT_EQ(rec->Count("enter:a"), 1);
    EXPECT_EQ(rec->Count("enter:b"), 1);
    EXPECT_EQ(rec->Count("exit:a"), 1);
    EXPECT_EQ(rec->Count("exit:b"), 1);
    // An overlap normally brings a stay in the same step as its enter; here the collider is
    // already disabled by then.
    EXPECT_EQ(rec->Count("stay:a") + rec->Count("stay:b"), 0);
}
