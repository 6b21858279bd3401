// The aim guide on the real table: shown while a player pulls, following the
// pull, the same for either seat, off with its setting. With CARROM_SHOT_DIR
// set, the guide on a straight shot, a cut and a bounce are written there.
#include <cstdlib>

#include "PlayingFixture.h"
#include "backends/render/SdlRenderer.h"
#include "scenes/carrom/AimGuide.h"

using carrom::AimPath;
using engine::Vector2;

class AimGuideTest : public PlayingTest {
protected:
    void Begin(GameMode mode = GameMode::Disc, bool vsComputer = true,
               const std::function<void(GS&)>& beforeLoad = {}) {
        Open(mode, vsComputer, 3, beforeLoad);
        shots = std::getenv("CARROM_SHOT_DIR") ? engine::InstallOffscreenRenderer(E(), 540, 960) : nullptr;
        ASSERT_TRUE(WaitForPlayerTurn());
        guide = E().FindComponent<scenes::AimGuide>();
        ASSERT_NE(guide, nullptr);
    }
    void Shot(const char* name) {
        if (!shots) return;
        shots->Draw();
        shots->SaveScreenshot(std::string(std::getenv("CARROM_SHOT_DIR")) + "/" + name);
    }
    bool GhostShown() const { return guide->ghost->ActiveSelf(); }
    Vector2 GhostAt() const { return guide->ghost->Position().XY(); }
    engine::SdlRenderer* shots = nullptr;
    scenes::AimGuide* guide = nullptr;
};

TEST_F(AimGuideTest, ShowsWhereTheStrikerMeetsAPieceAndWhereThePieceGoes) {
    Begin();
    ClearTableExcept({"Black1", "White1"});
    const Vector2 from = StrikerPos().XY();
    // Far enough up the table that the guide reaches past the player's own aim line.
    const Vector2 black = from + Vector2{-0.3f, 2.2f}, white = from + Vector2{1.0f, 2.9f};
    Place(Piece("Black1"), black);
    Place(Piece("White1"), white);
    const float touch = (scenes::board::kStrikerRadius + scenes::board::kCoinRadius) * scenes::kCanvasToWorld;
    const Vector2 toBlack = (black - from).Normalized();
    const Vector2 across{toBlack.y, -toBlack.x};
    Frames(2);
    EXPECT_FALSE(GhostShown()) << "nothing before the pull";

    struct Case {
        const char* name;
        Vector2 aim;
        AimPath::Meets meets;
        const char* piece;  // the piece met, if any
        const char* shot;
    };
    const Case cases[] = {
        {"straight", toBlack, AimPath::Meets::Piece, "Black1", "screenshot-aim-guide-straight.png"},
        // Aimed at a point 0.6 of the touching distance beside its centre: a thin cut to the left.
        {"cut", black + across * (0.6f * touch) - from, AimPath::Meets::Piece, "Black1",
         "screenshot-aim-guide-cut.png"},
        {"past the first piece to the second", white - from, AimPath::Meets::Piece, "White1", nullptr},
        {"bounce", {-1, 0.5f}, AimPath::Meets::Frame, nullptr, "screenshot-aim-guide-bounce.png"},
    };
    for (const Case& c : cases) {
        BeginPull(c.aim, 0.9f);
        ASSERT_TRUE(guide->Showing()) << c.name;
        const AimPath& path = guide->Path();
        EXPECT_EQ(path.meets, c.meets) << c.name;
        if (c.piece) {
            EXPECT_EQ(path.piece, Piece(c.piece)->tableIndex) << c.name;
        }
        // What it draws is the table's answer for the striker's aim as it stands.
        const AimPath table = bs->table().Aim(striker()->GetObject().Up().XY());
        EXPECT_NEAR((GhostAt() - table.ghost).Length(), 0, 1e-4f) << c.name;
        EXPECT_NEAR(Vector2::Dot((table.ghost - from).Normalized(), c.aim.Normalized()), 1, 1e-4f) << c.name;
        EXPECT_TRUE(guide->path->GetObject().ActiveSelf()) << c.name;
        EXPECT_TRUE(guide->onward->GetObject().ActiveSelf()) << c.name;
        if (c.shot) Shot(c.shot);
        bs->CancelAim();  // let go without a shot, for the next row
        Frames(2);
        EXPECT_FALSE(GhostShown()) << c.name << ": gone with the pull";
        ASSERT_TRUE(WaitForPlayerTurn());
    }
}

TEST_F(AimGuideTest, FollowsThePullAndGoesWithTheRelease) {
    Begin();
    ClearTableExcept();
    BeginPull({0, 1}, 0.9f);
    ASSERT_TRUE(GhostShown());
    const Vector2 straight = GhostAt();
    bs->CancelAim();
    Frames(1);
    ASSERT_TRUE(WaitForPlayerTurn());
    BeginPull({0.5f, 1}, 0.9f);
    EXPECT_GT((GhostAt() - straight).Length(), 0.5f) << "a new aim, a new ghost";
    Release();
    EXPECT_TRUE(bs->isAddedForce);
    EXPECT_FALSE(GhostShown()) << "a shot under way shows no guide";
    EXPECT_FALSE(guide->path->GetObject().ActiveSelf());
}

TEST_F(AimGuideTest, TheTopSeatOfATwoPlayerMatchGetsItToo) {
    Begin(GameMode::Disc, false);
    ClearTableExcept();
    GiveTurnTo(1);
    ASSERT_TRUE(WaitForPlayerTurn());
    // The top player pulls towards the top of the screen to shoot down.
    BeginPull({0, -1}, 0.9f);
    ASSERT_TRUE(guide->Showing());
    EXPECT_EQ(guide->Path().meets, AimPath::Meets::Frame);
    EXPECT_LT(GhostAt().y, StrikerPos().y) << "downwards, from the top baseline";
}

TEST_F(AimGuideTest, TheSettingTurnsItOffAndIsKept) {
    Begin();
    gs->isAimGuide = false;
    BeginPull({0, 1}, 0.9f);
    EXPECT_FALSE(guide->Showing());
    EXPECT_FALSE(GhostShown());
    EXPECT_FALSE(guide->path->GetObject().ActiveSelf());
    gs->SaveData();
    gs->isAimGuide = true;
    gs->LoadData();
    EXPECT_FALSE(gs->isAimGuide) << "stored with the other switches";
    gs->isAimGuide = true;
    gs->SaveData();
}

TEST_F(AimGuideTest, TheComputersTurnShowsNoGuide) {
    Begin();
    bool sawGuide = false;
    GiveTurnTo(1);
    ASSERT_TRUE(RunUntil(
        [&] {
            sawGuide = sawGuide || guide->Showing();
            return bs->isAddedForce;
        },
        15));
    EXPECT_FALSE(sawGuide);
}
