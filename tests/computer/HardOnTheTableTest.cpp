// The Hard level's planner on staged tables of a real match, its shots played
// on copies with the table's own physics: a piece on the lip of a pocket
// beside the baseline is the easy line, and the striker follows it in; a
// piece down the table drops alone. Hard must see which is which, and in
// FreeStyle take a white before a black when both drop cleanly.
#include <algorithm>

#include "ComputerTurnFixture.h"
#include "backends/physics/CircleCollider2D.h"
#include "carrom/Table.h"
#include "computer/Computer.h"
#include "computer/ShotPlanner.h"
#include "computer/TableShotSimulator.h"

using engine::Vector2;
using planner::Kind;

class HardOnTheTableTest : public ComputerTurnTest {
protected:
    // Every piece but those named out of play, on the table and on its copies.
    void OnlyThese(std::initializer_list<std::string> keep) {
        for (Tokan* t : bs->AllTokans) {
            const bool kept = std::find(keep.begin(), keep.end(), t->GetObject().name) != keep.end();
            if (!kept) t->GetObject().SetActive(false);
        }
        Frames(2);
        int onTable = 0;
        for (const carrom::PieceState& p : bs->table().Pieces()) onTable += p.onTable ? 1 : 0;
        ASSERT_EQ(onTable, static_cast<int>(keep.size()));
    }
    Vector2 PocketPos(int i) { return E().Find("Poket" + std::to_string(i))->Position().XY(); }
    float Radius(const engine::Object& o) const {
        return o.GetComponent<engine::CircleCollider2D>()->WorldRadius();
    }
    TableShotSimulator Copies() const {
        return TableShotSimulator(bs->table(), 1, Radius(striker()->GetObject()),
                                  Radius(bs->AllTokans.front()->GetObject()));
    }
    // The kinds a shot drops, and whether the striker follows, played on a fresh copy.
    planner::SimOutcome Replay(const planner::PlannedShot& shot) { return Copies().Play(shot); }
    // The pocket nearest a point.
    int NearestPocket(Vector2 at) {
        int best = 0;
        for (int i = 1; i < 4; ++i)
            if ((PocketPos(i) - at).SqrLength() < (PocketPos(best) - at).SqrLength()) best = i;
        return best;
    }
    // Hard's choice on the table as it stands, for a few seeds of its hand's source.
    std::vector<planner::PlannedShot> HardChoices() {
        std::vector<planner::PlannedShot> out;
        const planner::ShotPlanner hard(planner::PlannerSettings::For(ComputerLevel::Hard));
        for (uint64_t seed : {1u, 2u, 3u}) {
            TableShotSimulator copies = Copies();
            engine::Random rng(seed);
            const planner::ShotPlanner::Choice c = hard.Choose(robo->ViewOf(1), copies, rng);
            EXPECT_TRUE(c.planned);
            out.push_back(c.shot);
        }
        return out;
    }
};

TEST_F(HardOnTheTableTest, NeverTheStrikerIntoAPocketWhenAPieceDropsCleanly) {
    ASSERT_NO_FATAL_FAILURE(TopTurn(GameMode::Disc));
    ASSERT_NO_FATAL_FAILURE(OnlyThese({"Black1", "Black2", "White1"}));
    // Black1 on the lip of the pocket to the top baseline's left end; Black2
    // in the middle, on the diagonal to the bottom pocket opposite it.
    const Vector2 nearPocket = PocketPos(NearestPocket(bs->table().StrikerSpot(1, 0.0f)));
    const Vector2 centre = BoardCentre();
    const Vector2 farPocket = centre * 2 - nearPocket;
    const Vector2 lip = nearPocket + (centre - nearPocket).Normalized() * 0.45f;
    Place(Piece("Black1"), lip);
    Place(Piece("Black2"), centre + (farPocket - centre) * 0.35f);
    Place(Piece("White1"), centre + Vector2{1.5f, 0.3f});
    Frames(2);

    // The trap is real: struck full from the baseline beside it, at Hard's
    // strongest, the piece drops and the striker follows it.
    const planner::ShotPlanner hard(planner::PlannerSettings::For(ComputerLevel::Hard));
    TableShotSimulator copies = Copies();
    bool trap = false;
    for (const auto& c : hard.Candidates(robo->ViewOf(1), copies)) {
        if (c.target < 0 ||
            (robo->ViewOf(1).pieces[static_cast<size_t>(c.target)].position - lip).Length() > 0.01f)
            continue;
        planner::PlannedShot s = c.shot;
        s.strength = hard.Settings().strengths.back();
        const planner::SimOutcome o = Replay(s);
        if (o.strikerPocketed && !o.dropped.empty()) trap = true;
    }
    ASSERT_TRUE(trap) << "a line at the piece on the lip takes the striker in";

    for (const planner::PlannedShot& shot : HardChoices()) {
        const planner::SimOutcome o = Replay(shot);
        EXPECT_FALSE(o.strikerPocketed) << "slider " << shot.slider << ", strength " << shot.strength;
        ASSERT_FALSE(o.dropped.empty()) << "slider " << shot.slider << ", strength " << shot.strength;
        for (Kind k : o.dropped) EXPECT_EQ(k, Kind::Top) << "its own colour only";
    }
}

TEST_F(HardOnTheTableTest, InFreeStyleACleanWhiteBeforeACleanBlack) {
    ASSERT_NO_FATAL_FAILURE(TopTurn(GameMode::FreeStyle));
    ASSERT_NO_FATAL_FAILURE(OnlyThese({"Black1", "White1"}));
    // Both in the lower half, each on the diagonal to a bottom pocket; the
    // black nearer its pocket, so the geometry alone would rank it first.
    const Vector2 centre = BoardCentre();
    const Vector2 top = bs->table().StrikerSpot(1, 0.5f);
    const Vector2 down = (centre - top).Normalized();
    int left = -1, right = -1;
    for (int i = 0; i < 4; ++i)
        if (Vector2::Dot(PocketPos(i) - centre, down) > 0) (PocketPos(i).x < centre.x ? left : right) = i;
    ASSERT_GE(left, 0);
    ASSERT_GE(right, 0);
    Place(Piece("Black1"), centre + (PocketPos(left) - centre) * 0.5f);
    Place(Piece("White1"), centre + (PocketPos(right) - centre) * 0.35f);
    Frames(2);

    // Each drops cleanly along some line Hard looks at.
    const planner::ShotPlanner hard(planner::PlannerSettings::For(ComputerLevel::Hard));
    TableShotSimulator copies = Copies();
    bool clean[2] = {false, false};  // white, black
    for (const auto& c : hard.Candidates(robo->ViewOf(1), copies))
        for (float strength : hard.Settings().strengths) {
            planner::PlannedShot s = c.shot;
            s.strength = strength;
            const planner::SimOutcome o = Replay(s);
            if (o.strikerPocketed || o.dropped.size() != 1) continue;
            clean[o.dropped.front() == Kind::Bottom ? 0 : 1] = true;
        }
    ASSERT_TRUE(clean[0]) << "a line drops the white alone";
    ASSERT_TRUE(clean[1]) << "a line drops the black alone";

    for (const planner::PlannedShot& shot : HardChoices()) {
        const planner::SimOutcome o = Replay(shot);
        EXPECT_FALSE(o.strikerPocketed) << "slider " << shot.slider << ", strength " << shot.strength;
        EXPECT_NE(std::find(o.dropped.begin(), o.dropped.end(), Kind::Bottom), o.dropped.end())
            << "the white drops: slider " << shot.slider << ", strength " << shot.strength;
    }
}
