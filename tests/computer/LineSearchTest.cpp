// The computer's line search against the search it replaced: the old
// step-by-step sweep (moving the striker through the slider and asking for
// every collider on each ray) is kept here as the reference. On the opening
// table and on scattered ones, both must choose the same slider place, target
// and struck object, leave the slider and striker alike, and leave Box2D in
// the same state to the bit (bodies, the broad phase's tree, the contacts
// the next step makes), from which the same shot plays out to the same bits.
#include <box2d/box2d.h>

#include <cstring>
#include <sstream>

#include "../carrom/PlayingFixture.h"
#include "../support/Box2DState.h"
#include "backends/physics/PhysicsWorld.h"
#include "carrom/Tags.h"
#include "computer/Computer.h"

namespace {

// The search as it was, step by step through the real slider and RaycastAll.
Computer::Outcome ReferenceSearch(Computer::SearchState& s) {
    BoardScript* bs = BoardScript::Inst();
    const bool freeStyle = GS::Inst()->Mode == GameMode::FreeStyle;
    auto update = [&](float v) {
        bs->topSlider->SetValue(v);
        bs->UpdateSliderManual(false, true);
    };
    auto stepSlider = [&](float delta) {
        float v = bs->topSlider->Value() + delta;
        if (std::fabs(v) < 1e-4f) v = 0;
        if (std::fabs(v - 1) < 1e-4f) v = 1;
        update(engine::Clamp01(v));
    };
    auto strikerBlocked = [&] { return bs->striker->disabledImg && bs->striker->disabledImg->ActiveSelf(); };
    auto evaluate = [&](bool& noObstacle) {
        s.evaluated.push_back(bs->topSlider->Value());
        engine::Vector2 from = bs->striker->GetObject().Position().XY();
        engine::Vector2 to = s.tokan->GetObject().Position().XY();
        s.ray = {from, (to - from).Normalized()};
        if (s.ray.direction.SqrLength() == 0) s.ray.direction = {0, -1};
        s.hit = {};
        bool found = false;
        for (const auto& h : engine::Physics2D::RaycastAll(s.ray.origin, s.ray.direction)) {
            if (!h.collider || !h.object) continue;
            const std::string& tag = h.object->tag;
            if (tag == tags::kStriker || tag == tags::kPokets || tag == tags::kSubPokets) continue;
            s.hit = h;
            found = true;
            break;
        }
        if (!found) {
            noObstacle = true;
            return false;
        }
        engine::Vector2 struck = s.hit.object->Position().XY();
        engine::Vector2 pathDir = (struck - s.hit.point).Normalized();
        if (pathDir.SqrLength() == 0) pathDir = s.ray.direction;
        s.poket = {};
        bool pocketFound = false, blocked = false;
        for (const auto& h : engine::Physics2D::RaycastAll(struck, pathDir)) {
            if (!h.object) continue;
            if (!pocketFound && h.object->tag == s.strPoketTag) {
                s.poket = h;
                pocketFound = true;
            }
            if (h.object->tag == tags::kBottomTokanChild && !freeStyle) blocked = true;
        }
        return s.giveUp || (pocketFound && !blocked && !strikerBlocked());
    };
    enum class Step { B, T, R } step = Step::B;
    for (;;) {
        switch (step) {
            case Step::B:
                s.strPoketTag.clear();
                s.tokan = s.AllPoketNearest.front();
                s.AllPoketNearest.erase(s.AllPoketNearest.begin());
                step = Step::T;
                break;
            case Step::T:
                s.strPoketTag = s.strPoketTag == tags::kPokets ? tags::kSubPokets : tags::kPokets;
                s.sweepingLeft = true;
                s.giveUp = false;
                step = Step::R;
                break;
            case Step::R: {
                bool noObstacle = false;
                if (evaluate(noObstacle)) return Computer::Outcome::LineAccepted;
                if (noObstacle) return Computer::Outcome::NoObstacle;
                if (!(bs->topSlider->Value() > 0)) s.sweepingLeft = false;
                stepSlider(s.sweepingLeft ? -0.05f : 0.05f);
                if (bs->topSlider->Value() < 1) break;
                update(s.oldValue);
                if (s.strPoketTag == tags::kPokets)
                    step = Step::T;
                else if (!s.AllPoketNearest.empty())
                    step = Step::B;
                else
                    s.giveUp = true;
                break;
            }
        }
    }
}

// Floats written bit for bit, so that "the same" means the same.
void Bits(std::ostream& out, float f) {
    uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    out << std::hex << u << std::dec << ' ';
}
void Bits(std::ostream& out, engine::Vector2 v) {
    Bits(out, v.x);
    Bits(out, v.y);
}
std::string Name(const engine::Object* o) {
    return o ? o->name : "-";
}

}  // namespace

class LineSearchTest : public PlayingTest {
protected:
    struct Run {
        std::string search;  // what the search chose and how it left the slider and striker
        std::string world;   // Box2D as the search left it, and after the shot's first frame
        std::string table;   // every body after the same shot from there
    };

    // Table 0 is the opening; the others scatter the pieces, take some out of
    // play, and start the slider somewhere along the baseline. With `warmUp`,
    // the same search has already been made once in the match, on a table of
    // its own: what a search keeps for the next must not tell in it.
    Run Play(int table, bool reference, bool warmUp = false) {
        const GameMode mode = static_cast<GameMode>(table % 3);
        Open(mode, true, 21);
        EXPECT_TRUE(WaitForPlayerTurn());
        bs->StopSequence("NextTurn");
        bs->_isChangeTurn = true;
        SetTurn(1);
        bs->StartSequence(bs->NextTurn(), "NextTurn");
        EXPECT_TRUE(RunUntil([&] { return bs->_isComputerTurn; }, 2));
        bs->CancelInvoke("TakeRoboTurn");
        Computer* robo = Computer::Inst();
        if (warmUp) {
            // Every piece somewhere else, the slider elsewhere: the same targets, other answers.
            engine::Random r(static_cast<uint64_t>(5000 + table));
            for (Tokan* t : bs->AllTokans)
                Place(t, BoardCentre() + engine::Vector2{r.Range(-2.2f, 2.2f), r.Range(-2.2f, 2.2f)});
            Frames(3);
            bs->topSlider->SetValue(static_cast<float>(r.Range(0, 21)) / 20.0f);
            bs->UpdateSliderManual(false, true);
            Computer::SearchState w;
            w.AllPoketNearest = robo->BuildTargetList(robo->Candidates());
            if (!w.AllPoketNearest.empty()) {
                w.oldValue = bs->topSlider->Value();
                reference ? ReferenceSearch(w) : robo->LineSearch(w);
            }
        }
        float start = 0.5f;
        if (table > 0) {
            engine::Random r(static_cast<uint64_t>(1000 + table));
            for (Tokan* t : bs->AllTokans) {
                if (r.Range(0, 100) < 25) {  // pocketed earlier: credited to a tray
                    t->tokanInPoket();
                    bool top = t->GetObject().tag == tags::kTopTokan;
                    t->GetObject().SetPosition((top ? bs->topRef : bs->bottomRef)->Position());
                    // The queen is never credited: she lies in the pocket, as after a foul.
                    if (t->GetObject().tag != tags::kKingTokan) Credit(top ? 1 : 0, t);
                    continue;
                }
                Place(t, BoardCentre() + engine::Vector2{r.Range(-2.2f, 2.2f), r.Range(-2.2f, 2.2f)});
            }
            start = static_cast<float>(r.Range(0, 21)) / 20.0f;
            Frames(3);
        }
        bs->topSlider->SetValue(start);
        bs->UpdateSliderManual(false, true);

        Computer::SearchState s;
        s.AllPoketNearest = robo->BuildTargetList(robo->Candidates());
        std::ostringstream search;
        if (!s.AllPoketNearest.empty()) {
            s.oldValue = bs->topSlider->Value();
            Computer::Outcome outcome = reference ? ReferenceSearch(s) : robo->LineSearch(s);
            search << (outcome == Computer::Outcome::LineAccepted ? "accepted " : "no obstacle ")
                   << Name(&s.tokan->GetObject()) << ' ' << s.strPoketTag << " giveUp " << s.giveUp
                   << " left " << s.sweepingLeft << " hit " << Name(s.hit.object) << ' ';
            Bits(search, s.hit.point);
            Bits(search, s.hit.distance);
            search << "pocket " << Name(s.poket.object) << ' ';
            Bits(search, s.poket.distance);
            Bits(search, s.ray.origin);
            Bits(search, s.ray.direction);
            search << "values ";
            for (float v : s.evaluated) Bits(search, v);
            search << "left for " << s.AllPoketNearest.size() << ' ';
        }
        search << "slider ";
        Bits(search, bs->topSlider->Value());
        Bits(search, striker()->GetObject().LocalPosition().XY());
        Bits(search, bs->_prevStrikerVal);
        search << bs->_isUsingSlider;

        b2World& box2d = engine::PhysicsWorld::Find(E())->Native();
        std::string world = box2d_state::Of(box2d);

        // The same shot from there: a push at the target (or straight down) and two seconds of play.
        engine::Vector2 from = StrikerPos().XY();
        engine::Vector2 at = s.tokan ? s.tokan->GetObject().Position().XY() : from + engine::Vector2{0, -1};
        if (auto* c = striker()->Collider()) c->SetIsTrigger(false);
        bs->isAddedForce = true;  // a shot in motion, as after a release
        bs->table().BeginShot();
        striker()->rb->SetVelocity((at - from).Normalized() * 30.0f);
        Frames(1);
        world += "after a frame\n" + box2d_state::Of(box2d);
        Frames(119);
        std::ostringstream bodies;
        for (Tokan* t : bs->AllTokans) Bits(bodies, t->GetObject().Position().XY());
        Bits(bodies, StrikerPos().XY());
        return {search.str(), world, bodies.str()};
    }
};

TEST_F(LineSearchTest, ChoosesAsTheStepByStepSearchDidOnTheOpeningAndScatteredTables) {
    int accepted = 0, searched = 0;
    for (int table = 0; table <= 45; ++table) {
        Run ours = Play(table, false);
        Run reference = Play(table, true);
        EXPECT_EQ(ours.search, reference.search) << "table " << table;
        EXPECT_EQ(ours.world, reference.world) << "table " << table << ": Box2D is left otherwise";
        EXPECT_EQ(ours.table, reference.table) << "table " << table << ": the same shot ends elsewhere";
        searched += ours.search.rfind("slider", 0) != 0;
        accepted += ours.search.rfind("accepted", 0) == 0;
    }
    // The tables are worth comparing: most are searched, and lines are found on many.
    EXPECT_GE(searched, 40);
    EXPECT_GE(accepted, 10);
}

// The computer keeps room from one search to the next (the snapshot, the
// answers, what it read of the colliders): a second search in the same match,
// on another table, still chooses as the step-by-step search did.
TEST_F(LineSearchTest, ASecondSearchInTheMatchOwesNothingToTheFirst) {
    for (int table = 0; table <= 15; ++table) {
        Run ours = Play(table, false, true);
        Run reference = Play(table, true, true);
        EXPECT_EQ(ours.search, reference.search) << "table " << table;
        EXPECT_EQ(ours.world, reference.world) << "table " << table << ": Box2D is left otherwise";
        EXPECT_EQ(ours.table, reference.table) << "table " << table << ": the same shot ends elsewhere";
    }
}
