// The object model: world values through parents, sibling order, activation,
// handles after destruction, and what a scene load keeps.
#include <cstdint>
#include <cstring>
#include <functional>

#include "EngineTestUtil.h"

using namespace engine;

// World values run the local point through the parent's scale, then its turn, then its position.
// Changing that order would give other numbers here, because the root has all three set.
TEST_F(EngineTest, WorldPositionAngleAndScaleThroughParents) {
    Object* root = eng.CreateObject("root");
    root->SetLocalPosition({1, 1, 0});
    root->SetLocalScale({2, 2, 1});
    root->SetLocalAngle(90);
    Object* child = eng.CreateObject("child", root);
    child->SetLocalPosition({1, 0, 0});
    child->SetLocalScale({0.5f, 3, 1});
    // Local (1,0) becomes (2,0) by the root's scale, (0,2) by its quarter turn and (1,3) by its
    // position.
    EXPECT_NEAR(child->Position().x, 1.0f, 1e-5f);
    EXPECT_NEAR(child->Position().y, 3.0f, 1e-5f) << "(1,0) scaled by 2 and turned a quarter";
    EXPECT_FLOAT_EQ(child->Angle(), 90.0f);
    // The lossy scale is a plain product per axis, (2 * 0.5, 2 * 3, 1 * 1), and takes no account
    // of the rotation between the two objects.
    EXPECT_EQ(child->LossyScale(), (Vector3{1, 6, 1}));
    EXPECT_NEAR(child->Up().x, -1.0f, 1e-5f);

    // Setting a world position means solving for the local one: (-3,5) less the root's (1,1) is
    // (-4,4), turned back a quarter (4,4), halved (2,2).
    child->SetPosition({-3, 5, 0});
    EXPECT_NEAR(child->Position().x, -3.0f, 1e-5f);
    EXPECT_NEAR(child->Position().y, 5.0f, 1e-5f);
    child->SetUp({0, -1, 0});
    EXPECT_NEAR(child->Up().y, -1.0f, 1e-5f);

    // Reparenting can keep the world place.
    Object* other = eng.CreateObject("other");
    other->SetLocalPosition({10, 0, 0});
    // With its local (2,2) left alone, the child would land at (12,2) under the new parent. The
    // flag asks for new local values that keep (-3,5).
    child->SetParent(other, true);
    EXPECT_NEAR(child->Position().x, -3.0f, 1e-4f);
    EXPECT_NEAR(child->Position().y, 5.0f, 1e-4f);
}

namespace {

// World values composed afresh up the chain from the local ones, as the
// object model defines them; the kept values must equal these bit for bit.
Affine2D FreshMatrix(const Object& o) {
    const float r = o.LocalAngle() * kDeg2Rad, cs = std::cos(r), sn = std::sin(r);
    const Vector3 s = o.LocalScale(), p = o.LocalPosition();
    Affine2D local;
    // The pairs (a,b) and (c,d) are where the local x and y axes end up after scaling and then
    // turning. Scale (2,2) at 90 degrees gives about (0,2) and (-2,0).
    local.a = cs * s.x;
    local.b = sn * s.x;
    local.c = -sn * s.y;
    local.d = cs * s.y;
    local.tx = p.x;
    local.ty = p.y;
    // The parent's matrix stands on the left, so a point passes through the local transform first.
    // The results are compared bit for bit, so the grouping of the products counts too: another
    // one could round differently.
    return o.Parent() ? FreshMatrix(*o.Parent()) * local : local;
}
// Multiplies from the object upwards, as (own * parent) * grandparent. Float products grouped
// another way may differ in the last bit, which the comparison would report.
Vector3 FreshScale(const Object& o) {
    Vector3 s = o.LocalScale();
    for (const Object* a = o.Parent(); a; a = a->Parent()) {
        const Vector3 l = a->LocalScale();
        s = {s.x * l.x, s.y * l.y, s.z * l.z};
    }
    return s;
}
// Only x and y go through the parent's matrix. Depth is worked out apart from it: the parent's
// world z plus the local z times the parent's world z scale. For mid under root in the tree below
// that is 0.75 + 1.5 * 2 = 3.75.
Vector3 FreshPosition(const Object& o) {
    const Vector3 l = o.LocalPosition();
    const Object* up = o.Parent();
    if (!up) return l;
    const Vector2 p = FreshMatrix(*up).Apply(l.XY());
    return {p.x, p.y, FreshPosition(*up).z + l.z * FreshScale(*up).z};
}
// Angles simply add up the chain and are not wrapped into one turn, and a negative scale does not
// change them. For leaf in the tree below: 61 - 118.75 + 33.3 = -24.45.
float FreshAngle(const Object& o) {
    return o.LocalAngle() + (o.Parent() ? FreshAngle(*o.Parent()) : 0.0f);
}

// Comparing the bits is stricter than ==, which takes 0.0 and -0.0 as equal, and it lets identical
// NaNs match. Copying with memcpy reads the float's bytes without breaking the aliasing rules.
uint32_t Bits(float f) {
    uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return u;
}
std::vector<uint32_t> Bits(const Affine2D& m) {
    return {Bits(m.a), Bits(m.b), Bits(m.c), Bits(m.d), Bits(m.tx), Bits(m.ty)};
}
std::vector<uint32_t> Bits(Vector3 v) {
    return {Bits(v.x), Bits(v.y), Bits(v.z)};
}

}  // namespace

// Every world value is kept once worked out. A write to an object's transform,
// to any ancestor's, or a new parent, must make every value below it fresh
// again. Each case reads all values first (so stale ones would be kept), makes
// its change, and reads them again against a walk up the chain.
TEST_F(EngineTest, KeptWorldValuesFollowEveryChangeAboveThem) {
    // The first four form one chain, root over mid over leaf over tip, so a change at the top has
    // to travel three levels down. The last is a root of its own, used as a new parent.
    struct Tree {
        Object *root, *mid, *leaf, *tip, *other;
    };
    struct Case {
        const char* what;
        std::function<void(Tree&)> change;
    };
    // Each change gets a newly built tree, so no case depends on what an earlier one did.
    const Case cases[] = {
        {"root moved",
         [](Tree& t) {
             t.root->SetLocalPosition({-4.25f, 7.5f, 2});
         }},
        {"root turned", [](Tree& t) { t.root->SetLocalAngle(-71.5f); }},
        {"root scaled",
         [](Tree& t) {
             t.root->SetLocalScale({0.3f, 2.7f, 1.9f});
         }},
        {"middle moved",
         [](Tree& t) {
             t.mid->SetLocalPosition({0.125f, -3.3f, -1});
         }},
        {"middle turned by its Euler angles",
         [](Tree& t) {
             t.mid->SetLocalEulerAngles({10, 20, 147.25f});
         }},
        {"middle scaled to nothing and back",
         [](Tree& t) {
             // A zero scale leaves a matrix without an inverse. Reading the tip in this state
             // makes it keep a value from the flattened tree, which the second scale must push out
             // again.
             t.mid->SetLocalScale(Vector3::Zero());
             (void)t.tip->Position();
             t.mid->SetLocalScale({1.5f, -0.75f, 1});
         }},
        {"middle placed in the world",
         [](Tree& t) {
             t.mid->SetPosition({3.75f, -8.5f, 0.5f});
         }},
        {"middle turned in the world", [](Tree& t) { t.mid->SetAngle(200.5f); }},
        {"middle pointed up elsewhere",
         [](Tree& t) {
             t.mid->SetUp({0.6f, -0.8f, 0});
         }},
        {"two ancestors changed between reads",
         [](Tree& t) {
             // Nothing is read between the two writes, so the second one meets values that are
             // already out of date and must still come through.
             t.root->SetLocalAngle(12.5f);
             t.mid->SetLocalPosition({-2, 2, 0});
         }},
        {"leaf moved under another root", [](Tree& t) { t.leaf->SetParent(t.other); }},
        {"leaf moved under another root, keeping its place",
         [](Tree& t) { t.leaf->SetParent(t.other, true); }},
        {"middle made a root, keeping its place", [](Tree& t) { t.mid->SetParent(nullptr, true); }},
        {"middle made a root", [](Tree& t) { t.mid->SetParent(nullptr); }},
        {"the other root put under the tip", [](Tree& t) { t.other->SetParent(t.tip, true); }},
        {"leaf kept over a load", [](Tree& t) { t.leaf->DontDestroyOnLoad(); }},
        {"the new parent moved after a reparent",
         [](Tree& t) {
             // The read after the reparent makes the tip keep a position worked out under the new
             // parent. The turn and scale that follow must then reach it through the new link.
             t.leaf->SetParent(t.other, true);
             (void)t.tip->Position();
             t.other->SetLocalAngle(-33);
             t.other->SetLocalScale({2, 0.5f, 3});
         }},
        {"the old parent moved after a reparent",
         [](Tree& t) {
             // Once the leaf has left, changes to its former ancestors must show in mid and root
             // but leave the leaf and tip following only their new parent.
             t.leaf->SetParent(t.other);
             (void)t.tip->LossyScale();
             t.mid->SetLocalPosition({50, 50, 50});
             t.root->SetLocalScale({9, 9, 9});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Tree t;
        t.root = eng.CreateObject("root");
        t.root->SetLocalPosition({1.5f, -2.25f, 0.75f});
        t.root->SetLocalAngle(33.3f);
        t.root->SetLocalScale({1.25f, 0.8f, 2});
        t.mid = eng.CreateObject("mid", t.root);
        t.mid->SetLocalPosition({-0.7f, 4.1f, 1.5f});
        t.mid->SetLocalAngle(-118.75f);
        t.mid->SetLocalScale({0.6f, 1.7f, 0.5f});
        t.leaf = eng.CreateObject("leaf", t.mid);
        t.leaf->SetLocalPosition({2.2f, 0.35f, -3});
        t.leaf->SetLocalAngle(61);
        t.leaf->SetLocalScale({3, 0.45f, 1.1f});
        t.tip = eng.CreateObject("tip", t.leaf);
        t.tip->SetLocalPosition({-1.1f, -0.9f, 0.25f});
        t.tip->SetLocalAngle(7.77f);
        t.other = eng.CreateObject("other");
        t.other->SetLocalPosition({10, -6, 4});
        t.other->SetLocalAngle(-90);
        t.other->SetLocalScale({0.5f, 0.5f, 0.5f});
        Object* const all[] = {t.root, t.mid, t.leaf, t.tip, t.other};
        for (Object* o : all) {  // every value kept before the change
            (void)o->Position();
            (void)o->Angle();
            (void)o->LossyScale();
            (void)o->WorldToLocal();
        }
        c.change(t);
        for (Object* o : all) {
            // Together with the outer trace, a failure names both the change and the object whose
            // value went stale.
            SCOPED_TRACE(o->name);
            EXPECT_EQ(Bits(o->LocalToWorld()), Bits(FreshMatrix(*o)));
            EXPECT_EQ(Bits(o->WorldToLocal()), Bits(FreshMatrix(*o).Inverse()));
            EXPECT_EQ(Bits(o->Position()), Bits(FreshPosition(*o)));
            EXPECT_EQ(Bits(o->Angle()), Bits(FreshAngle(*o)));
            EXPECT_EQ(Bits(o->LossyScale()), Bits(FreshScale(*o)));
            const Vector3 q{0.4f, -1.3f, 2.5f};
            const Vector2 tq = FreshMatrix(*o).Apply(q.XY());
            // A point's x and y go through the matrix, while its z is scaled by the world z scale
            // and added to the object's world z, just as for a child's position.
            EXPECT_EQ(Bits(o->TransformPoint(q)),
                      Bits(Vector3{tq.x, tq.y, FreshPosition(*o).z + q.z * FreshScale(*o).z}));
        }
        // Destruction waits for the end of the frame, so all five pointers stay valid throughout
        // this loop, even where one object now sits below another. The frame then clears the tree
        // before the next case reuses the names.
        for (Object* o : all) o->Destroy();
        Frames(1);
    }
}

// Component look-ups take a short way when the class is exactly the one asked
// for; every other relation must answer as dynamic_cast does.
TEST_F(EngineTest, ComponentLookUpsAnswerAsDynamicCastDoes) {
    struct Base : Component {};
    struct Derived : Base {};
    struct Other : Component {};
    Object* o = eng.CreateObject("o");
    Base* base = o->AddComponent<Base>();
    Derived* derived = o->AddComponent<Derived>();
    Other* other = o->AddComponent<Other>();
    // Holds one component and the answer expected for each class asked for, with null where the
    // cast must fail.
    struct Case {
        const char* what;
        Component* from;
        Base* asBase;
        Derived* asDerived;
        Other* asOther;
    };
    const Case cases[] = {
        {"exactly the base", base, base, nullptr, nullptr},
        {"a derived class", derived, derived, derived, nullptr},
        {"an unrelated class", other, nullptr, nullptr, other},
        {"nothing", nullptr, nullptr, nullptr, nullptr},
    };
    // The null row shows that a null component may be passed and comes back as null for every
    // class asked for.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(FastCast<Base>(c.from), c.asBase);
        EXPECT_EQ(FastCast<Derived>(c.from), c.asDerived);
        EXPECT_EQ(FastCast<Other>(c.from), c.asOther);
        EXPECT_EQ(FastCast<Component>(c.from), c.from);
    }
    EXPECT_EQ(o->GetComponent<Base>(), base) << "the first that is a Base";
    EXPECT_EQ(o->GetComponent<Derived>(), derived);
    // Matches include derived classes and come in the order the components were added.
    EXPECT_EQ(o->GetComponents<Base>(), (std::vector<Base*>{base, derived}));
    // No frame runs before the next look-up, so a destroyed component must be skipped at once, not
    // just after it has been removed.
    base->Destroy();
    EXPECT_EQ(o->GetComponent<Base>(), derived) << "one on its way out is passed over";
}

// Children start in creation order, a b c. Moving a last gives b c a, then moving c first gives c
// b a, which leaves b at index 1 counted from zero.
TEST_F(EngineTest, SiblingOrderIsDrawOrder) {
    Object* parent = eng.CreateObject("parent");
    Object* a = eng.CreateObject("a", parent);
    Object* b = eng.CreateObject("b", parent);
    Object* c = eng.CreateObject("c", parent);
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
    // Handles are taken while everything is alive. Only the parent is destroyed below, yet the
    // handles to its child and to its component must empty along with it.
    Ref<Object> ref(o), childRef(child);
    Ref<Marker> comp(o->AddComponent<Marker>());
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
    // This load takes effect at once, so fromA can be looked up below without running a frame,
    // unlike the LoadScene call further down.
    eng.LoadSceneNow("TestSceneA");
    Object* keeper = eng.CreateObject("keeper");
    Object* keptChild = eng.CreateObject("keptChild", keeper);
    // Only the parent is marked. Its child must survive the load through being under it.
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
    // Switched off before its component is added, so that component does not get even a first
    // OnEnable.
    off->SetActive(false);
    auto* a = on->AddComponent<Counter>();
    auto* b = off->AddComponent<Counter>();
    root->SetActive(false);
    root->SetActive(true);
    // One enable comes from being added to an active object and one from the root being switched
    // back on. The single disable is the root going off.
    EXPECT_EQ(a->enables, 2);
    EXPECT_EQ(a->disables, 1);
    EXPECT_EQ(b->enables, 0) << "an object inactive by itself stays inactive";
    EXPECT_FALSE(off->ActiveInHierarchy());
}

// Two sources with the same seed stay equal only while both get the same calls in the same order.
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
        // The result is dropped on purpose: the draw keeps b in step with a, or the whole numbers
        // of the next round would no longer match.
        b.Range(0.5f, 1.0f);
        EXPECT_GE(f, 0.5f);
        EXPECT_LE(f, 1.0f);
    }
    EXPECT_TRUE(sawLow && sawHigh);
    // An empty range gives back its bound.
    EXPECT_EQ(a.Range(5, 5), 5);
}
