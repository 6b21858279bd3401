// The computer opponent on prepared tables: which pieces it may aim at, in
// what order, how its line search sweeps the top baseline, and how hard it
// shoots; and the same planner on the bottom side, in a match to watch.
#include <algorithm>
#include <cmath>
#include <iomanip>
#include <map>
#include <sstream>

#include "ComputerTurnFixture.h"
#include "backends/physics/CircleCollider2D.h"
#include "carrom/RuleNumbers.h"
#include "carrom/Tags.h"
#include "computer/Computer.h"
#include "engine/ui/Slider.h"

using engine::Vector2;
using engine::Vector3;

class ComputerTest : public ComputerTurnTest {
protected:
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

TEST_F(ComputerTest, CandidatesComeInTheContainersOrder) {
    ASSERT_NO_FATAL_FAILURE(TopTurn(GameMode::Carrom));
    // A drop sends its piece to the end of the container; a piece can be out
    // of play (inactive); a piece may hold another below it, which comes right
    // after it, unless its branch is inactive or its Tokan is on its way out.
    Piece("Black3")->GetObject().SetAsLastSibling();
    Piece("Black5")->GetObject().SetActive(false);
    auto extra = [&](const std::string& name, const std::string& under) {
        engine::Object* o = E().CreateObject(name, &Piece(under)->GetObject());
        o->tag = tags::kTopTokan;
        return o->AddComponent<Tokan>();
    };
    extra("Extra1", "Black1");
    extra("Extra6", "Black6")->GetObject().SetActive(false);
    extra("Extra7", "Black7")->Destroy();
    EXPECT_EQ(Names(robo->Candidates()),
              (std::vector<std::string>{"Black1", "Extra1", "Black2", "Black4", "Black6", "Black7", "Black8",
                                        "Black9", "Queen", "Black3"}));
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

    // A cover is pending: the queen is no target, and its pocket gives none.
    ASSERT_TRUE(StageMatch(*bs, [](carrom::MatchState& s) { s.isCoverMove = true; }));
    EXPECT_EQ(Names(robo->BuildTargetList(robo->Candidates())), (std::vector<std::string>{"Black1"}));
    ASSERT_TRUE(StageMatch(*bs, [](carrom::MatchState& s) { s.isCoverMove = false; }));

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

// --- The computer on either side (a match to watch) ---------------------------

class BothSidesTest : public ComputerTest {
protected:
    // A match to watch, held at the start of `side`'s turn with the computer's own play held back.
    void WatchTurn(GameMode mode, int side, uint64_t seed = 13) {
        Open(mode, true, seed, Watch);
        ASSERT_TRUE(RunUntil([&] { return bs->_isComputerTurn; }, 2)) << "the bottom side is the computer's";
        bs->CancelInvoke("TakeRoboTurn");
        if (side == 1) {
            ASSERT_NO_FATAL_FAILURE(GiveTurnTo(1));
            ASSERT_TRUE(RunUntil([&] { return bs->_isComputerTurn; }, 2));
            bs->CancelInvoke("TakeRoboTurn");
        }
        robo = Computer::Inst();
        ASSERT_NE(robo, nullptr);
        robo->side = side;
    }
    float Mirror(float y) const { return 2 * BoardCentre().y - y; }
    void Nudge(const std::string& piece, float dx) {
        Tokan* t = Piece(piece);
        Place(t, t->GetObject().Position().XY() + Vector2{dx, 0});
        Frames(1);
    }
    // What the board counts as a new turn for `side`, without playing one.
    void NextTurnOf(int side) {
        ++bs->turnsStarted;
        SetTurn(side);
    }
    // The other colour's piece of the same number, the pocket across the
    // centre line, the other colour's guard ring.
    static std::string Across(std::string text) {
        const std::pair<std::string, std::string> swaps[] = {
            {"White", "Black"}, {"Poket0", "Poket2"}, {"Poket1", "Poket3"}};
        for (const auto& [a, b] : swaps) {
            std::string out;
            for (size_t i = 0; i < text.size();) {
                if (text.compare(i, a.size(), a) == 0) {
                    out += b;
                    i += a.size();
                } else if (text.compare(i, b.size(), b) == 0) {
                    out += a;
                    i += b.size();
                } else {
                    out += text[i++];
                }
            }
            text = out;
        }
        return text;
    }
    static std::string Named(const engine::Object* o) {
        if (!o) return "-";
        if (o->tag == tags::kBottomTokanChild || o->tag == tags::kTopTokanChild)
            return o->Parent()->name + "'s ring";  // a guard: named by its piece
        return o->name;
    }
    // What the side's search chooses from the middle of its baseline, and the
    // line it accepts: target, pocket kind, struck object, pocket, slider places.
    struct Plan {
        std::string text;
        Vector2 origin, direction;
    };
    Plan PlanNow() {
        engine::Slider* slider = robo->SeatOf(robo->side).slider;
        Computer::SearchState s;
        s.AllPoketNearest = robo->BuildTargetList(robo->Candidates());
        std::ostringstream out;
        out << "targets";
        for (Tokan* t : s.AllPoketNearest) out << ' ' << t->GetObject().name;
        if (s.AllPoketNearest.empty()) return {out.str(), {}, {}};
        s.oldValue = slider->Value();
        Computer::Outcome outcome = robo->LineSearch(s);
        out << std::fixed << std::setprecision(4)
            << (outcome == Computer::Outcome::LineAccepted ? " | accepted " : " | no obstacle ")
            << s.tokan->GetObject().name << ' ' << s.strPoketTag << " give up " << s.giveUp << " hit "
            << Named(s.hit.object) << " at " << s.hit.distance << " pocket " << Named(s.poket.object)
            << " at " << s.poket.distance << " | slider " << slider->Value() << " after "
            << s.evaluated.size();
        return {out.str(), s.ray.origin, s.ray.direction};
    }
};

TEST_F(BothSidesTest, TheBottomSidesPlanIsTheTopSidesInTheMirror) {
    // The mirror swaps the colours: the planner's colours, and the guard rings
    // it keeps clear of, go by the seat (in FreeStyle the rings too). Table 0
    // (and 12) is the opening; the others scatter the pieces (none touching,
    // so nothing moves when the world steps) and credit a few to the trays.
    int accepted = 0, compared = 0;
    for (int table = 0; table < 18; ++table) {
        const GameMode mode = table >= 12      ? GameMode::FreeStyle
                              : table % 2 == 0 ? GameMode::Disc
                                               : GameMode::Carrom;
        ASSERT_NO_FATAL_FAILURE(WatchTurn(mode, 1));
        const float apart = 1.05f * (Piece("White1")->GetObject().Position().XY() - BoardCentre()).Length();
        std::map<std::string, Vector2> at;
        std::vector<std::string> credited[2];
        if (table % 12 > 0) {
            engine::Random r(static_cast<uint64_t>(500 + table));
            std::vector<Vector2> placed;
            for (Tokan* t : bs->AllTokans) {
                const std::string& name = t->GetObject().name;
                if (name != "Queen" && r.Range(0, 100) < 20) {
                    credited[t->GetObject().tag == tags::kTopTokan ? 1 : 0].push_back(name);
                    continue;
                }
                Vector2 p;
                bool clear = false;
                while (!clear) {
                    p = BoardCentre() + Vector2{r.Range(-2.2f, 2.2f), r.Range(-2.2f, 2.2f)};
                    clear = true;
                    for (Vector2 q : placed) clear = clear && (p - q).Length() > apart;
                }
                placed.push_back(p);
                Place(t, p);
            }
            for (int side : {0, 1}) ASSERT_NO_FATAL_FAILURE(CreditToTray(side, credited[side]));
            Frames(2);
        }
        for (Tokan* t : bs->AllTokans)
            if (t->rg) at[t->GetObject().name] = t->GetObject().Position().XY();
        const Plan top = PlanNow();

        // The same table across the centre line (the colours swapped where they are a side's).
        ASSERT_NO_FATAL_FAILURE(WatchTurn(mode, 0));
        for (const auto& [name, p] : at) Place(Piece(Across(name)), {p.x, Mirror(p.y)});
        for (int side : {0, 1}) {
            std::vector<std::string> names;
            for (const std::string& n : credited[side]) names.push_back(Across(n));
            ASSERT_NO_FATAL_FAILURE(CreditToTray(1 - side, names));
        }
        Frames(2);
        for (const auto& [name, p] : at)
            ASSERT_NEAR(Piece(Across(name))->GetObject().Position().y, Mirror(p.y), 1e-5f)
                << "table " << table;
        const Plan bottom = PlanNow();

        if (mode != GameMode::FreeStyle) {
            EXPECT_EQ(bottom.text, Across(top.text)) << "table " << table;
        } else {
            // FreeStyle's list ends with every other piece in the table's own
            // order, which the swap of names reorders; the plan is the same.
            const std::string bottomPlan = bottom.text.substr(bottom.text.find(" | "));
            const std::string topPlan = Across(top.text);
            EXPECT_EQ(bottomPlan, topPlan.substr(topPlan.find(" | "))) << "table " << table;
            EXPECT_EQ(bottom.text.substr(0, bottom.text.find(' ', 8)),
                      topPlan.substr(0, topPlan.find(' ', 8)))
                << "table " << table << ": the first target";
        }
        EXPECT_NEAR(bottom.origin.x, top.origin.x, 1e-5f) << "table " << table;
        EXPECT_NEAR(bottom.origin.y, Mirror(top.origin.y), 1e-5f);
        EXPECT_NEAR(bottom.direction.x, top.direction.x, 1e-5f);
        EXPECT_NEAR(bottom.direction.y, -top.direction.y, 1e-5f);
        ++compared;
        accepted += top.text.find("| accepted") != std::string::npos;
        if (table % 12 == 0) {
            EXPECT_GT(bottom.direction.y, 0.0f) << "from the bottom, up the table";
        }
    }
    EXPECT_EQ(compared, 18);
    EXPECT_GE(accepted, 9) << "the tables are worth comparing: lines are found on many";
}

TEST_F(BothSidesTest, AMatchToWatchHandsBothSidesToTheComputer) {
    // Only a match to watch rings the dark pieces: a match against the
    // computer keeps its table (and its replays) as they were.
    auto rings = [&](const std::string& piece) {
        int n = 0;
        for (engine::Object* c : Piece(piece)->GetObject().Children())
            n += c->tag == tags::kBottomTokanChild || c->tag == tags::kTopTokanChild;
        return n;
    };
    Open(GameMode::Carrom, true, 13);
    EXPECT_EQ(rings("Black1"), 0);
    EXPECT_EQ(rings("White1"), 1);

    // A first match, but nobody to show the gestures to: the hint waits for the first match played.
    hintOnOpen = true;
    engine::Preferences::Instance().SetInt(scenes::TurnCue::kHintKey, 0);
    Open(GameMode::Carrom, true, 13, Watch);
    EXPECT_EQ(rings("Black1"), 1);
    EXPECT_EQ(rings("White1"), 1);
    EXPECT_EQ(bs->player1NameText->text, "COMPUTER 1");
    EXPECT_EQ(bs->player2NameText->text, "COMPUTER 2");
    scenes::TurnCue* cue = E().FindComponent<scenes::TurnCue>();
    ASSERT_NE(cue, nullptr);
    Striker* st = striker();
    int shots[2] = {0, 0}, glides[2] = {0, 0};
    for (int turn = 0; turn < 6; ++turn) {
        const int started = bs->turnsStarted;
        ASSERT_TRUE(RunUntil([&] { return bs->turnsStarted > started; }, 3)) << turn;
        const int side = bs->First_Turn;
        const std::string what = "turn " + std::to_string(turn) + ", side " + std::to_string(side);
        EXPECT_TRUE(bs->_isComputerTurn) << what;
        EXPECT_FALSE(bs->_isPlayerTurn) << what;
        engine::Slider* own = side == 0 ? bs->bottomSlider : bs->topSlider;
        engine::Slider* other = side == 0 ? bs->topSlider : bs->bottomSlider;
        EXPECT_TRUE(own->GetObject().ActiveSelf()) << what << ": the computer's slider shows";
        EXPECT_FALSE(own->interactable) << what << ": and nobody moves it";
        EXPECT_FALSE(other->GetObject().ActiveSelf()) << what;
        // Bars and banner say which computer plays; nothing speaks to a player.
        EXPECT_EQ(bs->Player1TurnImg->fillAmount, side == 0 ? 1.0f : 0.0f) << what;
        EXPECT_EQ(bs->Player2TurnImg->fillAmount, side == 1 ? 1.0f : 0.0f) << what;
        Frames(1);
        EXPECT_TRUE(cue->banner->ActiveSelf()) << what;
        EXPECT_EQ(cue->bannerText->text, side == 0 ? "COMPUTER 1'S TURN" : "COMPUTER 2'S TURN") << what;
        EXPECT_FALSE(cue->hint->ActiveSelf()) << what;
        if (turn == 0) {
            // A pull on the striker is nobody's shot.
            Pull({0, 1}, 1.5f);
            EXPECT_FALSE(bs->isAddedForce);
        }

        // Up to the release, as a player's shot goes: the striker slides along
        // with its slider, then the aim ring grows as the pull back does.
        std::vector<float> values, rings;
        bool followed = true, aimShown = true;
        ASSERT_TRUE(RunUntil(
            [&] {
                if (bs->isAddedForce) return true;
                const float v = own->Value();
                if (values.empty() || values.back() != v) values.push_back(v);
                // (but while the board's placement correction slides it clear of a piece)
                if (!bs->isAdjust)
                    followed = followed && std::fabs(st->GetObject().LocalPosition().x -
                                                     v * rules::kBaselineSpan) < 1e-3f;
                if (st->strikerRotaterRect->ActiveSelf()) {
                    rings.push_back(st->strikerRotaterRect->LocalScale().x);
                    // the strength pointer with it, and the turn glow gone
                    aimShown =
                        aimShown && st->pointIndicatorRect->ActiveSelf() && !st->turnGlow->ActiveSelf();
                }
                return false;
            },
            8))
            << what << " never shot";
        ++shots[side];
        glides[side] += values.size() > 5;
        EXPECT_TRUE(followed) << what << ": the striker stands where its slider says";
        ASSERT_GE(rings.size(), 10u) << what << ": the aim ring shows before the release";
        EXPECT_TRUE(std::is_sorted(rings.begin(), rings.end())) << what << ": the pull only grows";
        EXPECT_GT(rings.back(), rings.front()) << what;
        EXPECT_TRUE(aimShown) << what << ": the aim shows as a player's does";
        Frames(3);
        const float up = side == 0 ? 1.0f : -1.0f;
        EXPECT_GT(st->rb->Velocity().y * up, 0.5f) << what << ": shoots into the table";
        ASSERT_TRUE(RunUntil([&] { return bs->_isChangeTurn || !bs->isAddedForce; }, 30));
        ASSERT_TRUE(RunUntil([&] { return !bs->isAddedForce && !bs->AnythingMoving(); }, 30));
    }
    for (int side : {0, 1}) {
        EXPECT_GE(shots[side], 1) << "turns pass between the two computer sides";
        EXPECT_GE(glides[side], 1) << "side " << side << " slid its striker to a spot at least once";
    }
    EXPECT_EQ(engine::Preferences::Instance().GetInt(scenes::TurnCue::kHintKey, 0), 0);
}

TEST_F(BothSidesTest, ASideThatMeetsATableItShotFromBeforePlaysItDifferently) {
    // Each case changes the table (or not) between two of the side's turns.
    struct Case {
        const char* what;
        std::function<void()> change;
        int repeats;  // after the second turn
    };
    const Case cases[] = {
        {"nothing moved", [] {}, 1},
        {"a piece a hair's breadth off", [this] { Nudge("Black3", 0.005f); }, 1},
        {"a piece moved", [this] { Nudge("Black3", 0.2f); }, 0},
        {"a piece off the table", [this] { Piece("White5")->GetObject().SetActive(false); }, 0},
    };
    for (const Case& c : cases) {
        ASSERT_NO_FATAL_FAILURE(WatchTurn(GameMode::Disc, 0));
        robo->NoteTable(0);
        robo->NoteTable(0);
        EXPECT_EQ(robo->Repeats(0), 0) << c.what << ": a second plan in the same turn is no repeat";
        NextTurnOf(0);
        c.change();
        robo->NoteTable(0);
        EXPECT_EQ(robo->Repeats(0), c.repeats) << c.what;
        EXPECT_EQ(robo->Repeats(1), 0) << c.what << ": each side keeps its own tables";
    }
    // Turn after turn on the same table: each one further on.
    ASSERT_NO_FATAL_FAILURE(WatchTurn(GameMode::Disc, 0));
    for (int turn = 0; turn < 4; ++turn) {
        robo->NoteTable(0);
        EXPECT_EQ(robo->Repeats(0), turn);
        NextTurnOf(0);
    }

    // Against a player the computer remembers nothing: its replays stay as they were.
    ASSERT_NO_FATAL_FAILURE(TopTurn(GameMode::Disc));
    for (int turn = 0; turn < 3; ++turn) {
        robo->NoteTable(1);
        NextTurnOf(1);
    }
    EXPECT_EQ(robo->Repeats(1), 0);
}

TEST_F(BothSidesTest, OnATableMetAgainThePieceIsStruckOffItsCentreByMoreEachTime) {
    // The top side's piece, then the same table in the mirror for the bottom side.
    std::vector<Vector2> cuts[2];
    for (int side : {1, 0}) {
        ASSERT_NO_FATAL_FAILURE(WatchTurn(GameMode::Disc, side));
        const std::string name = side == 1 ? "Black1" : "White1";
        ClearTableExcept({name});
        const float y = BoardCentre().y - 1.0f;  // the top side's piece: below the centre line
        Tokan* piece = Piece(name);
        Place(piece, {BoardCentre().x + 0.6f, side == 1 ? y : Mirror(y)});
        Frames(1);
        const Vector2 from = StrikerPos().XY(), at = piece->GetObject().Position().XY();
        const Vector2 full = (at - from).Normalized();
        const float reach = piece->GetObject().GetComponent<engine::CircleCollider2D>()->WorldRadius() +
                            striker()->GetObject().GetComponent<engine::CircleCollider2D>()->WorldRadius();
        float before[2] = {0, 0};
        for (int repeats = 1; repeats <= 8; ++repeats) {
            const Vector2 cut = robo->CutAcross(full, *piece, repeats);
            cuts[side].push_back(cut);
            // How far off the piece's centre the striker's centre passes, in contact distances.
            const Vector2 rel = at - from;
            const float off = (cut.x * rel.y - cut.y * rel.x) / reach;
            const std::string what = "side " + std::to_string(side) + ", repeat " + std::to_string(repeats);
            EXPECT_GT(std::fabs(off), 0.25f) << what << ": off its centre";
            EXPECT_LT(std::fabs(off), 0.75f) << what << ": and still struck";
            float& last = before[repeats % 2];
            if (repeats > 2) {
                EXPECT_GE(std::fabs(off), last - 1e-4f) << what << ": by more each time";
                EXPECT_GT(off * last, 0.0f) << what << ": every other time to the same side";
            }
            last = off;
        }
        EXPECT_LT(before[0] * before[1], 0.0f) << "side " << side << ": to either side in turn";
    }
    for (size_t i = 0; i < cuts[0].size(); ++i) {
        EXPECT_NEAR(cuts[0][i].x, cuts[1][i].x, 1e-5f) << "the bottom's cut is the top's in the mirror";
        EXPECT_NEAR(cuts[0][i].y, -cuts[1][i].y, 1e-5f);
    }
}
