// The planner's copies in a real match: a shot played on a copy leaves the
// live table where it was and replays alike, every piece comes back either
// dropped or at rest, and a spot where the striker would overlap a piece is
// refused.
#include "../carrom/PlayingFixture.h"
#include "backends/physics/CircleCollider2D.h"
#include "carrom/Table.h"
#include "computer/TableShotSimulator.h"

using engine::Vector2;

// Each test opens a match, waits for the player's turn and then builds a simulator through Copies,
// so the simulated shots start from a real layout. A test that changes the live table builds
// another simulator afterwards.
class TableShotSimulatorTest : public PlayingTest {
protected:
    float Radius(const engine::Object& o) const {
        return o.GetComponent<engine::CircleCollider2D>()->WorldRadius();
    }
    // Both radii are measured on the live colliders. The first piece's radius stands for all of
    // them, so AllTokans must not be empty here.
    TableShotSimulator Copies(int side) const {
        return TableShotSimulator(bs->table(), side, Radius(striker()->GetObject()),
                                  Radius(bs->AllTokans.front()->GetObject()));
    }
    int OnTable() const {
        int n = 0;
        for (const carrom::PieceState& p : bs->table().Pieces()) n += p.onTable ? 1 : 0;
        return n;
    }
};

TEST_F(TableShotSimulatorTest, ACopiedShotLeavesTheLiveTableAndReplaysAlike) {
    for (GameMode mode : {GameMode::Disc, GameMode::Carrom}) {
        SCOPED_TRACE(GameModeName(mode));
        Open(mode, true, 13);
        ASSERT_TRUE(WaitForPlayerTurn());
        // The checksum and the striker's place are taken before the simulator is built, so the
        // later comparison covers building it as well as playing on it.
        const uint64_t before = bs->table().Checksum();
        const Vector2 strikerAt = StrikerPos().XY();
        const int pieces = OnTable();
        EXPECT_EQ(pieces, mode == GameMode::Disc ? 18 : 19)
            << "the queen is on the table only where it plays";
        TableShotSimulator copies = Copies(0);
        // The break: up the table from the middle, full strength.
        const planner::PlannedShot shot{.slider = 0.5f, .direction = Vector2{0, 1}, .strength = 1.0f};
        // One simulator plays the same shot twice, so anything the first run left behind would
        // show up as a different second outcome.
        const planner::SimOutcome one = copies.Play(shot);
        const planner::SimOutcome two = copies.Play(shot);
        EXPECT_EQ(bs->table().Checksum(), before) << "the live table did not move";
        EXPECT_EQ(StrikerPos().XY(), strikerAt);
        EXPECT_EQ(static_cast<int>(one.rest.size() + one.dropped.size()), pieces);
        EXPECT_EQ(one.dropped, two.dropped);
        EXPECT_EQ(one.strikerPocketed, two.strikerPocketed);
        // This has to stop the test on a mismatch, because the loop below uses the first outcome's
        // size to index both lists.
        ASSERT_EQ(one.rest.size(), two.rest.size());
        bool moved = false;
        for (size_t i = 0; i < one.rest.size(); ++i) {
            EXPECT_EQ(one.rest[i].position, two.rest[i].position) << "piece " << one.rest[i].index;
            // The live table still holds the starting layout, so it serves as the "before"
            // picture; the entry's own index finds the matching piece.
            moved = moved || one.rest[i].position != bs->table().Piece(one.rest[i].index).position;
        }
        EXPECT_TRUE(moved) << "the break scatters the ring on the copy";
    }
}

TEST_F(TableShotSimulatorTest, ASpotOverAPieceIsRefused) {
    Open(GameMode::Disc, true, 13);
    ASSERT_TRUE(WaitForPlayerTurn());
    TableShotSimulator fresh = Copies(0);
    // Both spots must be free at first, so that the refusal further down can only come from the
    // piece moved there.
    EXPECT_TRUE(fresh.CanPlace(0, 0.3f));
    EXPECT_TRUE(fresh.CanPlace(0, 0.8f));
    EXPECT_EQ(fresh.StrikerSpot(0, 0.3f), bs->table().StrikerSpot(0, 0.3f));
    // The piece sits 0.05 off the spot's centre, so the refusal must come from overlapping discs
    // and not from equal positions.
    Place(Piece("White1"), bs->table().StrikerSpot(0, 0.3f) + Vector2{0.05f, 0});
    Frames(2);
    TableShotSimulator blocked = Copies(0);
    EXPECT_FALSE(blocked.CanPlace(0, 0.3f));
    EXPECT_TRUE(blocked.CanPlace(0, 0.8f));
    EXPECT_TRUE(blocked.CanPlace(1, 0.3f)) << "the other baseline is clear";
}
