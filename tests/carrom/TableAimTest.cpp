// The table's answer to "where does this shot go first": the striker's path
// to the first piece, pocket or cushion it touches, on tables laid by hand.
#include <cmath>

#include "PlayingFixture.h"
#include "backends/physics/PhysicsWorld.h"

using carrom::AimPath;
using engine::Vector2;

namespace {
// Canvas sizes scaled to world units, the units in which the table gives its positions and paths.
const float kStriker = scenes::board::kStrikerRadius * scenes::kCanvasToWorld;
const float kCoin = scenes::board::kCoinRadius * scenes::kCanvasToWorld;
const float kSurfaceHalf = scenes::board::kSurfaceHalf * scenes::kCanvasToWorld;
// Distance from p to the segment a..b.
float ToSegment(Vector2 p, Vector2 a, Vector2 b) {
    // Projects p onto the line and clamps the fraction u to the segment's ends. With a = (0, 0), b
    // = (2, 0) and p = (3, 1), u is 6 / 4, clamped to 1, and the distance is measured to b.
    const Vector2 e = b - a;
    const float ee = e.SqrLength();
    // A path of no length has ee = 0; taking u = 0 avoids the division and measures to the point
    // a.
    const float u = ee > 0 ? engine::Clamp01(Vector2::Dot(p - a, e) / ee) : 0.0f;
    return (p - (a + e * u)).Length();
}
}  // namespace

// Lays at most one piece, asks the table for the path and compares it with geometry worked out by
// hand: what is met, how far the striker's centre travels, and which way things go on from there.
TEST_F(PlayingTest, TheAimMeetsWhatIsFirstInTheStrikersWay) {
    Open(GameMode::Disc, true);
    ASSERT_TRUE(WaitForPlayerTurn());
    const Vector2 from = StrikerPos().XY();
    const Vector2 centre = BoardCentre();
    // At contact the two centres are one striker radius plus one coin radius apart, so a head-on
    // path ends this far short of the piece's centre.
    const float touch = kStriker + kCoin;
    struct Case {
        const char* name;
        Vector2 piece;  // where Black1 lies, from the striker; zero: off the table
        Vector2 direction;
        AimPath::Meets meets;
        float travel;    // the striker's centre to the touch
        Vector2 onward;  // zero: not checked
    };
    const float side = 0.5f * touch;  // half the touching distance off the line: a 30 degree cut
    // In the cut the piece lies half of `touch` off the line, so at contact the centres are
    // sqrt(0.75) of `touch` apart along it, and the piece leaves on the line of centres, (0.5,
    // 0.866). Against the frame the centre stops a striker radius and the polygon skin short of
    // the cushion, and the onward direction is the mirrored one. For the slanted aim the sideways
    // gap is multiplied by the length of (-1, 0.25), about 1.03, to give the distance along the
    // path.
    const Case cases[] = {
        {.name = "a piece straight ahead",
         .piece = {0, 1.2f},
         .direction = {0, 1},
         .meets = AimPath::Meets::Piece,
         .travel = 1.2f - touch,
         .onward = {0, 1}},
        {.name = "a cut",
         .piece = {side, 1.2f},
         .direction = {0, 1},
         .meets = AimPath::Meets::Piece,
         .travel = 1.2f - touch * std::sqrt(0.75f),
         .onward = Vector2{0.5f, std::sqrt(0.75f)}},
        {.name = "a piece beside the line is passed",
         .piece = {1.01f * touch, 1.2f},
         .direction = {0, 1},
         .meets = AimPath::Meets::Frame,
         .travel = centre.y + kSurfaceHalf - from.y - kStriker - engine::PhysicsWorld::kPolygonSkin,
         .onward = {0, -1}},
        {.name = "off the left cushion",
         .piece = {},
         .direction = Vector2{-1, 0.25f}.Normalized(),
         .meets = AimPath::Meets::Frame,
         .travel = (from.x - (centre.x - kSurfaceHalf) - kStriker - engine::PhysicsWorld::kPolygonSkin) *
                   Vector2{-1, 0.25f}.Length(),
         .onward = Vector2{1, 0.25f}.Normalized()},
        {.name = "nothing on the table: the far cushion",
         .piece = {},
         .direction = {0, 1},
         .meets = AimPath::Meets::Frame,
         .travel = centre.y + kSurfaceHalf - from.y - kStriker - engine::PhysicsWorld::kPolygonSkin,
         .onward = {0, -1}},
    };
    for (const Case& c : cases) {
        // A zero offset stands for an empty table, so Black1 is kept only when the case gives it a
        // place.
        ClearTableExcept(c.piece.SqrLength() > 0 ? std::initializer_list<std::string>{"Black1"}
                                                 : std::initializer_list<std::string>{});
        if (c.piece.SqrLength() > 0) Place(Piece("Black1"), from + c.piece);
        const AimPath path = bs->table().Aim(c.direction);
        EXPECT_EQ(path.meets, c.meets) << c.name;
        EXPECT_NEAR((path.from - from).Length(), 0, 1e-5f) << c.name;
        EXPECT_NEAR((path.ghost - path.from).Length(), c.travel, 1e-3f) << c.name;
        // The length checked above would also fit a ghost on the wrong side; a dot product of 1
        // between unit vectors pins the direction as well.
        EXPECT_NEAR(Vector2::Dot((path.ghost - path.from).Normalized(), c.direction.Normalized()), 1, 1e-5f)
            << c.name << ": the ghost lies on the aim";
        EXPECT_NEAR(path.striker, kStriker, 1e-6f);
        // The path names the piece by its table index, and -1 whenever the end is a cushion.
        if (c.meets == AimPath::Meets::Piece)
            EXPECT_EQ(path.piece, Piece("Black1")->tableIndex) << c.name;
        else
            EXPECT_EQ(path.piece, -1) << c.name;
        EXPECT_NEAR(path.onward.x, c.onward.x, 1e-3f) << c.name;
        EXPECT_NEAR(path.onward.y, c.onward.y, 1e-3f) << c.name;
    }
}

TEST_F(PlayingTest, TheAimIntoAPocketEndsAtItsMouth) {
    Open(GameMode::Disc, true);
    ASSERT_TRUE(WaitForPlayerTurn());
    ClearTableExcept();
    // The slider is set before StrikerPos() is read, because the aim below is measured from the
    // striker's new spot.
    bs->bottomSlider->SetValue(0);
    // The lower left pocket: its centre lies 38 canvas units in from both edges of the playing
    // surface.
    const Vector2 pocket = BoardCentre() + Vector2{-1, -1} * (kSurfaceHalf - 38 * scenes::kCanvasToWorld);
    // The direction is passed at its full length, so Aim has to cope with a vector that is not a
    // unit one.
    const AimPath path = bs->table().Aim(pocket - StrikerPos().XY());
    EXPECT_EQ(path.meets, AimPath::Meets::Pocket);
    // The path ends when the striker's rim reaches the pocket's trigger circle, not when its
    // centre is over the pocket; the gap is therefore the sum of the two radii.
    EXPECT_NEAR((path.ghost - pocket).Length(),
                kStriker + scenes::Tuning().pocketTriggerRadius * scenes::kCanvasToWorld, 1e-3f);
    EXPECT_EQ(path.onward.SqrLength(), 0.0f) << "nothing goes on from a pocket";
}

// On the full opening ring, from every spot of the baseline and all round:
// the path reaches no piece before its end, and the ghost overlaps none.
TEST_F(PlayingTest, TheAimNeverPassesThroughAPiece) {
    Open(GameMode::Carrom, true, 5);
    ASSERT_TRUE(WaitForPlayerTurn());
    int metPieces = 0;
    for (float slider : {0.0f, 0.3f, 0.5f, 0.71f, 1.0f}) {
        bs->bottomSlider->SetValue(slider);
        for (int a = 0; a < 180; ++a) {
            // Angles run from 0.5 to 179.5 degrees in steps of one degree, so none lies flat along
            // the baseline. With five slider spots that makes 900 aims.
            const float angle =
                engine::kPi * (static_cast<float>(a) + 0.5f) / 180;  // upwards, half-degree steps
            const Vector2 dir{std::cos(angle), std::sin(angle)};
            const AimPath path = bs->table().Aim(dir);
            ASSERT_NE(path.meets, AimPath::Meets::Nothing) << "the frame closes the table";
            if (path.meets == AimPath::Meets::Piece) ++metPieces;
            // The piece that is met is checked along with the others: at the ghost its distance
            // equals the sum of the radii, and the small slack absorbs rounding there.
            for (Tokan* t : bs->AllTokans) {
                const Vector2 at = t->GetObject().Position().XY();
                EXPECT_GE(ToSegment(at, path.from, path.ghost), kStriker + kCoin - 1e-4f)
                    << t->GetObject().name << " at slider " << slider << ", angle " << a;
            }
        }
    }
    // Without this floor the loop could pass on aims that all ran to the cushions and tested
    // nothing about pieces.
    EXPECT_GT(metPieces, 150) << "many of the aims meet the ring";
}
