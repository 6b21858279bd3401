// The computer opponent on prepared tables: which pieces it may aim at, in
// what order, how its line search sweeps the top baseline, and how hard it shoots.
#include <cmath>

#include "../carrom/PlayingFixture.h"
#include "computer/Computer.h"

using engine::Vector2;
using engine::Vector3;

class ComputerTest : public PlayingTest {
protected:
    Computer* robo = nullptr;

    // A top turn against the computer, with its own planning held back.
    void TopTurn(GameMode mode) {
        Open(mode, true, 13);
        ASSERT_TRUE(WaitForPlayerTurn());
        ASSERT_NO_FATAL_FAILURE(GiveTurnTo(1));
        ASSERT_TRUE(RunUntil([&] { return bs->_isComputerTurn; }, 2));
        bs->CancelInvoke("TakeRoboTurn");
        robo = Computer::Inst;
        ASSERT_NE(robo, nullptr);
    }
    engine::Object* PocketObj(int i) { return E().Find("Poket" + std::to_string(i)); }
    Vector2 PocketPos(int i) { return PocketObj(i)->Position().XY(); }
    static std::vector<std::string> Names(const std::vector<Tokan*>& list) {
        std::vector<std::string> out;
        for (Tokan* t : list) out.push_back(t->GetObject().name);
        return out;
    }
    static std::vector<std::string> Names(const std::vector<engine::Object*>& list) {
        std::vector<std::string> out;
        for (engine::Object* o : list) out.push_back(o->name);
        return out;
    }
    // Takes every other piece out of play for the planning.
    void OnlyThese(std::initializer_list<std::string> keep) {
        for (Tokan* t : bs->AllTokans) {
            bool kept = false;
            for (auto& k : keep) kept = kept || t->GetObject().name == k;
            if (!kept) t->GetObject().SetActive(false);
        }
    }
    // Places piece `name` on the line from the striker to pocket `pocket`, `along` units from the striker.
    Vector2 OnLineToPocket(int pocket, float along) {
        Vector2 from = StrikerPos().XY();
        return from + (PocketPos(pocket) - from).Normalized() * along;
    }
};

TEST_F(ComputerTest, FreeStyleCandidatesAreThePiecesAtFullScale) {
    ASSERT_NO_FATAL_FAILURE(TopTurn(GameMode::FreeStyle));
    Piece("White3")->GetObject().SetLocalScale({0.99f, 0.99f, 1});  // shrinking into a pocket
    std::vector<std::string> names = Names(robo->Candidates());
    EXPECT_EQ(names.size(), 18u);
    EXPECT_EQ(std::count(names.begin(), names.end(), "White3"), 0);
    EXPECT_EQ(std::count(names.begin(), names.end(), "White1"), 1) << "either colour at full scale";
}

TEST_F(ComputerTest, CreditedTopPiecesAndBottomPiecesAreNoCandidates) {
    ASSERT_NO_FATAL_FAILURE(TopTurn(GameMode::Carrom));
    ASSERT_NO_FATAL_FAILURE(CreditToTray(1, {"Black2"}));
    std::vector<std::string> names = Names(robo->Candidates());
    EXPECT_EQ(names.size(), 9u) << "eight blacks and the queen";
    EXPECT_EQ(std::count(names.begin(), names.end(), "Black2"), 0);
    for (auto& n : names) EXPECT_EQ(n.rfind("White", 0), std::string::npos) << n;
}

TEST_F(ComputerTest, TargetListByPocketThenByDistanceThenTheRest) {
    ASSERT_NO_FATAL_FAILURE(TopTurn(GameMode::Disc));
    OnlyThese({"Black1", "Black2", "Black3", "Black4", "White1"});
    // Black1 is nearest to both left pockets; Black2 near the top right; White1
    // nearest to the bottom right, which that pocket therefore gives nobody;
    // Black3 and Black4 are nearest to no pocket.
    Place(Piece("Black1"), BoardCentre() + Vector2{-2.0f, 0.1f});
    Place(Piece("Black2"), PocketPos(1) + Vector2{-0.3f, -0.3f});
    Place(Piece("White1"), PocketPos(3) + Vector2{-0.4f, 0.4f});
    Place(Piece("Black3"), BoardCentre() + Vector2{0.4f, 0.0f});
    Place(Piece("Black4"), BoardCentre() + Vector2{-0.4f, 0.0f});
    Frames(2);
    std::vector<engine::Object*> candidates = robo->Candidates();
    std::vector<Tokan*> list = robo->BuildTargetList(candidates);
    ASSERT_EQ(Names(list), (std::vector<std::string>{"Black2", "Black1", "Black3", "Black4"}))
        << "pocket pieces nearest first, then the rest in candidate order";
    EXPECT_EQ(Piece("Black1")->nearestPoket.Get(), PocketObj(0))
        << "listed once, with the first of its pockets";
    EXPECT_EQ(Piece("Black2")->nearestPoket.Get(), PocketObj(1));
}

TEST_F(ComputerTest, QueenRules) {
    ASSERT_NO_FATAL_FAILURE(TopTurn(GameMode::Carrom));
    OnlyThese({"Black1", "Queen"});
    Place(Piece("Queen"), PocketPos(0) + Vector2{0.3f, -0.3f});
    Place(Piece("Black1"), BoardCentre());
    Frames(2);
    EXPECT_EQ(Names(robo->BuildTargetList(robo->Candidates())),
              (std::vector<std::string>{"Queen", "Black1"}));

    bs->isCoverMove = true;  // a cover is pending: the queen is no target, and its pocket gives none
    EXPECT_EQ(Names(robo->BuildTargetList(robo->Candidates())), (std::vector<std::string>{"Black1"}));
    bs->isCoverMove = false;

    ASSERT_NO_FATAL_FAILURE(CreditToTray(1, Coins("Black", 2, 9)));  // eight credited
    EXPECT_EQ(Names(robo->BuildTargetList(robo->Candidates())), (std::vector<std::string>{"Queen"}))
        << "with eight, the queen alone";
}

TEST_F(ComputerTest, SweepOrderWhenNothingCanBeAccepted) {
    ASSERT_NO_FATAL_FAILURE(TopTurn(GameMode::Disc));
    ClearTableExcept({"Black1"});
    Place(Piece("Black1"), BoardCentre());
    Frames(2);
    striker()->disabledImg->SetActive(true);  // the marker shows: nothing is accepted before give-up
    Computer::SearchState s;
    s.AllPoketNearest = {Piece("Black1")};
    s.oldValue = bs->topSlider->Value();
    ASSERT_FLOAT_EQ(s.oldValue, 0.5f);
    EXPECT_EQ(robo->LineSearch(s), Computer::Outcome::LineAccepted);

    std::vector<float> sweep;
    for (float v = 0.5f; v > 0.01f; v -= 0.05f) sweep.push_back(v);
    sweep.push_back(0.0f);
    for (int k = 1; k <= 19; ++k) sweep.push_back(0.05f * static_cast<float>(k));
    std::vector<float> expected = sweep;                          // "Pokets"
    expected.insert(expected.end(), sweep.begin(), sweep.end());  // "SubPokets"
    expected.push_back(0.5f);                                     // give up: accepted from the start
    ASSERT_EQ(s.evaluated.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(s.evaluated[i], expected[i], 1e-4f) << "step " << i;
    EXPECT_TRUE(s.giveUp);
    EXPECT_FLOAT_EQ(bs->topSlider->Value(), 0.5f);
}

TEST_F(ComputerTest, BottomPiecesOnThePathBlockTheLineExceptInFreeStyle) {
    for (GameMode mode : {GameMode::Carrom, GameMode::FreeStyle}) {
        ASSERT_NO_FATAL_FAILURE(TopTurn(mode));
        OnlyThese({"Black1", "White1"});
        Place(Piece("Black1"), OnLineToPocket(2, 1.6f));
        Place(Piece("White1"), OnLineToPocket(2, 3.3f));
        Frames(2);
        ASSERT_FALSE(striker()->disabledImg->ActiveSelf());
        Computer::SearchState s;
        s.AllPoketNearest = {Piece("Black1")};
        s.oldValue = bs->topSlider->Value();
        robo->LineSearch(s);
        ASSERT_FALSE(s.evaluated.empty());
        if (mode == GameMode::FreeStyle) {
            EXPECT_EQ(s.evaluated.size(), 1u) << "accepted from where it stands";
            EXPECT_EQ(s.strPoketTag, "Pokets");
        } else {
            EXPECT_GT(s.evaluated.size(), 1u) << "the white piece's guard refuses the line";
        }
    }
}

TEST(ComputerPower, FromDistancesAndForceFactor) {
    engine::Engine e;  // for the random source
    EXPECT_FLOAT_EQ(Computer::PowerFromInput(std::max(10.0f, 3.0f) * 0.125f), 1.0f);
    for (int i = 0; i < 50; ++i) {
        float p = Computer::PowerFromInput(std::max(2.0f, 0.0f) * 0.125f);
        EXPECT_GE(p, 0.45f);
        EXPECT_LE(p, 0.8f);
    }
    EXPECT_FLOAT_EQ(Computer::PowerFromInput(0.6f), 0.6f);
    struct Case {
        float f, factor;
    };
    const Case cases[] = {{0.2f, 0.0f}, {0.45f, 0.27f}, {0.7999f, 0.6199f}, {0.8f, 0.8f}, {1.0f, 1.0f}};
    for (const Case& c : cases) EXPECT_NEAR(Computer::ForceFactor(c.f), c.factor, 1e-4f) << c.f;
}

TEST_F(ComputerTest, AShotFromWhereItStandsNeedsNoGlide) {
    ASSERT_NO_FATAL_FAILURE(TopTurn(GameMode::Disc));
    OnlyThese({"Black1"});
    Place(Piece("Black1"), OnLineToPocket(2, 1.6f));
    Frames(2);
    const double start = E().GetTime().realTime;
    bool slid = false;
    robo->TakeTurn();
    ASSERT_TRUE(RunUntil(
        [&] {
            slid = slid || std::fabs(bs->topSlider->Value() - 0.5f) > 1e-4f;
            return bs->isAddedForce;
        },
        5));
    EXPECT_FALSE(slid) << "no glide";
    EXPECT_LE(E().GetTime().realTime - start, 1.5 + 1.0 + 0.1)
        << "the pause and the power wait, no 0.8 s glide wait";
    EXPECT_FALSE(striker()->Collider()->IsTrigger());
    // The push acts at the next step: the striker heads for the piece.
    Frames(3);
    Vector2 v = striker()->rb->Velocity();
    Vector2 toPiece = (Piece("Black1")->GetObject().Position().XY() - StrikerPos().XY()).Normalized();
    EXPECT_GT(v.Length(), 1.0f);
    EXPECT_NEAR(Vector2::Dot(v.Normalized(), toPiece), 1.0f, 0.02f);
}

TEST_F(ComputerTest, AStrikerOverAPieceIsMovedClearAndTheComputerPlansAgain) {
    ASSERT_NO_FATAL_FAILURE(TopTurn(GameMode::Disc));
    ClearTableExcept({"Black1", "Black2"});
    Place(Piece("Black1"), StrikerPos().XY());
    Place(Piece("Black2"), BoardCentre());
    Frames(2);
    ASSERT_TRUE(striker()->disabledImg->ActiveSelf());
    robo->TakeTurn();
    ASSERT_TRUE(RunUntil([&] { return bs->isAddedForce; }, 8)) << "the computer never shot";
    EXPECT_GE(robo->fallbacks, 1);
}

TEST_F(ComputerTest, WithNothingToPlanItShootsAtTheNearestPiece) {
    ASSERT_NO_FATAL_FAILURE(TopTurn(GameMode::FreeStyle));
    for (Tokan* t : bs->AllTokans) t->GetObject().SetLocalScale({0.99f, 0.99f, 1});  // no candidates at all
    robo->TakeTurn();
    EXPECT_TRUE(bs->isAddedForce) << "a plain shot at the nearest piece";
    EXPECT_EQ(robo->fallbacks, 1);
}
