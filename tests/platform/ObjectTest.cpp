// The object model: world values through parents, sibling order, activation,
// handles after destruction, and what a scene load keeps.
#include "EngineTestUtil.h"

using namespace engine;

TEST_F(EngineTest, WorldPositionAngleAndScaleThroughParents) {
    Object* root = eng.CreateObject("root");
    root->SetLocalPosition({1, 1, 0});
    root->SetLocalScale({2, 2, 1});
    // The expected values below follow from this quarter turn. The child's local (1,0) is scaled
    // by 2 to (2,0), turned to (0,2), then moved by (1,1) to (1,3).
    root->SetLocalAngle(90);
    Object* child = eng.CreateObject("child", root);
    child->SetLocalPosition({1, 0, 0});
    child->SetLocalScale({0.5f, 3, 1});
    EXPECT_NEAR(child->Position().x, 1.0f, 1e-5f);
    EXPECT_NEAR(child->Position().y, 3.0f, 1e-5f) << "(1,0) scaled by 2 and turned a quarter";
    EXPECT_FLOAT_EQ(child->Angle(), 90.0f);
    // Scales multiply axis by axis down the chain: 2 * 0.5 = 1 and 2 * 3 = 6. The root's turn does
    // not swap x and y here.
    EXPECT_EQ(child->LossyScale(), (Vector3{1, 6, 1}));
    EXPECT_NEAR(child->Up().x, -1.0f, 1e-5f);

    // The setter takes a world position, so it has to be undone through the root: (-3,5) less
    // (1,1) is (-4,4), turned back it is (4,4), and halved it is a local (2,2).
    child->SetPosition({-3, 5, 0});
    EXPECT_NEAR(child->Position().x, -3.0f, 1e-5f);
    EXPECT_NEAR(child->Position().y, 5.0f, 1e-5f);
    child->SetUp({0, -1, 0});
    EXPECT_NEAR(child->Up().y, -1.0f, 1e-5f);

    // Reparenting can keep the world place.
    Object* other = eng.CreateObject("other");
    other->SetLocalPosition({10, 0, 0});
    // With the new parent at (10,0), neither turned nor scaled, staying in place means the local
    // position becomes (-13,5).
    child->SetParent(other, true);
    EXPECT_NEAR(child->Position().x, -3.0f, 1e-4f);
    EXPECT_NEAR(child->Position().y, 5.0f, 1e-4f);
}

TEST_F(EngineTest, SiblingOrderIsDrawOrder) {
    Object* parent = eng.CreateObject("parent");
    Object* a = eng.CreateObject("a", parent);
    Object* b = eng.CreateObject("b", parent);
    Object* c = eng.CreateObject("c", parent);
    // Children start in creation order. A move takes out one child and leaves the others in their
    // relative order: a, b, c becomes b, c, a.
    a->SetAsLastSibling();
    EXPECT_EQ(parent->Children(), (std::vector<Object*>{b, c, a}));
    c->SetAsFirstSibling();
    EXPECT_EQ(parent->Children(), (std::vector<Object*>{c, b, a}));
    EXPECT_EQ(b->SiblingIndex(), 1);
    EXPECT_EQ(parent->Find("b"), b);
}

TEST_F(EngineTest, HandlesReadEmptyAfterDestructionAtTheEndOfTheFrame) {
    struct Marker : Component {};
    Object* o = eng.CreateObject("o");
    Object* child = eng.CreateObject("child", o);
    Ref<Object> ref(o), childRef(child);
    Ref<Marker> comp(o->AddComponent<Marker>());
    // The raw pointers o and child must not be used once the frame below has run; from there on
    // only the Refs are asked.
    o->Destroy();
    EXPECT_TRUE(ref) << "alive until the end of the frame";
    Frames(1);
    EXPECT_FALSE(ref);
    EXPECT_FALSE(childRef) << "children go with their parent";
    EXPECT_FALSE(comp);
    // A new object in the same slot is not mistaken for the old one.
    Object* fresh = eng.CreateObject("fresh");
    EXPECT_FALSE(ref);
    EXPECT_NE(ref.Get(), fresh);
}

TEST_F(EngineTest, ASceneLoadKeepsOnlyTheSurvivors) {
    Engine::RegisterScene("TestSceneA", [](Engine& e) { e.CreateObject("fromA"); });
    Engine::RegisterScene("TestSceneB", [](Engine& e) { e.CreateObject("fromB"); });
    // This load is complete when the call returns, so fromA can be found below without running a
    // frame.
    eng.LoadSceneNow("TestSceneA");
    Object* keeper = eng.CreateObject("keeper");
    Object* keptChild = eng.CreateObject("keptChild", keeper);
    // Only the parent is marked; keptChild has to survive through its place beneath it.
    keeper->DontDestroyOnLoad();
    Ref<Object> a(eng.Find("fromA")), kept(keeper), child(keptChild);
    eng.LoadScene("TestSceneB");
    EXPECT_TRUE(a) << "the load happens at the end of the frame";
    Frames(1);
    EXPECT_FALSE(a);
    EXPECT_TRUE(kept);
    EXPECT_TRUE(child);
    EXPECT_NE(eng.Find("fromB"), nullptr);
    EXPECT_EQ(eng.ActiveScene(), "TestSceneB");
    eng.LoadScene("NoSuchScene");  // a warning, and the scene stays
    // Loads wait for the end of the frame, so a check made before this frame would pass whatever
    // the bad name did.
    Frames(1);
    EXPECT_EQ(eng.ActiveScene(), "TestSceneB");
}

TEST_F(EngineTest, ActivationReachesTheSubtreeButNotChildrenInactiveByThemselves) {
    struct Counter : Component {
        int enables = 0, disables = 0;
        void OnEnable() override { ++enables; }
        void OnDisable() override { ++disables; }
    };
    Object* root = eng.CreateObject("root");
    Object* on = eng.CreateObject("on", root);
    Object* off = eng.CreateObject("off", root);
    // This must come before the Counter is added: a component added to an active object is enabled
    // at once, and b would then count one.
    off->SetActive(false);
    auto* a = on->AddComponent<Counter>();
    auto* b = off->AddComponent<Counter>();
    root->SetActive(false);
    root->SetActive(true);
    // One enable came with adding the component and one with the root's return; the single disable
    // came from switching the root off.
    EXPECT_EQ(a->enables, 2);
    EXPECT_EQ(a->disables, 1);
    EXPECT_EQ(b->enables, 0) << "an object inactive by itself stays inactive";
    EXPECT_FALSE(off->ActiveInHierarchy());
}

TEST(RandomSource, BoundsAndReplay) {
    Random a(42), b(42);
    bool sawLow = false, sawHigh = false;
    for (int i = 0; i < 2000; ++i) {
        int v = a.Range(0, 3);
        EXPECT_EQ(v, b.Range(0, 3)) << "the same seed replays";
        EXPECT_GE(v, 0);
        EXPECT_LT(v, 3) << "whole numbers exclude the upper bound";
        sawLow = sawLow || v == 0;
        sawHigh = sawHigh || v == 2;
        float f = a.Range(0.5f, 1.0f);
        // The value is thrown away, but the draw keeps b in step with a; without it the next whole
        // numbers would come from different places in the sequence.
        b.Range(0.5f, 1.0f);
        EXPECT_GE(f, 0.5f);
        EXPECT_LE(f, 1.0f);
    }
    EXPECT_TRUE(sawLow && sawHigh);
    // An empty range gives its bound back, although the upper bound is otherwise excluded for
    // whole numbers.
    EXPECT_EQ(a.Range(5, 5), 5);
}
