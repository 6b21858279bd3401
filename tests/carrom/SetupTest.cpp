// The table as a match opens: queen by rule set, avatars, the ring, skins, trays.
#include <cmath>

#include "PlayingFixture.h"
#include "carrom/Tags.h"

using engine::Vector3;

// Each mode gets a fresh engine and table, so nothing carries over between rule sets. The queen
// object exists and keeps its tag in all three modes; Disc leaves it inactive but still listed,
// which is why the count is 19 there as well.
TEST(PlayingSetup, QueenIsOnTheTableExceptInDisc) {
    for (GameMode mode : {GameMode::Disc, GameMode::Carrom, GameMode::FreeStyle}) {
        engine::Engine e;
        BoardScript* b = OpenMatchIn(e, mode, false, 1);
        EXPECT_EQ(b->KingTokanObj->ActiveInHierarchy(), mode != GameMode::Disc) << GameModeName(mode);
        EXPECT_EQ(b->KingTokanObj->tag, tags::kKingTokan);
        EXPECT_EQ(b->AllTokans.size(), 19u) << "the at-rest test waits for the queen too";
    }
}

TEST(PlayingSetup, SecondSeatNeverShowsTheSameAvatarNorTheLastOne) {
    // One seed could pass by luck. Forty make a clash or a draw of the last avatar likely to show,
    // and the seed in the message lets a failure be replayed.
    for (uint64_t seed = 1; seed <= 40; ++seed) {
        engine::Engine e;
        BoardScript* b = OpenMatchIn(e, GameMode::Disc, true, seed, [](GS& g) {
            g.TableAvatar = {g.Avatars[2], g.Avatars[2]};  // both players chose the same face
        });
        GS* g = GS::Inst();
        // Fatal, because the next check compares against this picture: unless the first seat kept
        // its chosen face, two different sprites would prove nothing.
        ASSERT_EQ(b->Player1Img->sprite, g->Avatars[2]);
        EXPECT_NE(b->Player2Img->sprite, b->Player1Img->sprite) << "seed " << seed;
        EXPECT_NE(b->Player2Img->sprite, g->Avatars.back())
            << "the last avatar is never drawn, seed " << seed;
    }
}

TEST(PlayingSetup, RingTurnsByWholeDegreesAndPiecesStayUpright) {
    for (uint64_t seed : {1, 2, 3, 17, 99}) {
        engine::Engine e;
        BoardScript* b = OpenMatchIn(e, GameMode::Carrom, false, seed);
        float a = b->tokanContainer->Angle();
        EXPECT_GE(a, 0.0f);
        EXPECT_LT(a, 360.0f);
        // Rounding changes any fraction: 137 equals its rounded self, while 137.5 becomes 138 and
        // fails.
        EXPECT_FLOAT_EQ(a, std::round(a)) << "a whole number of degrees";
        // The tolerance does not wrap round the circle, so a piece reported at 359.9 degrees would
        // fail although it looks almost upright.
        for (Tokan* t : b->AllTokans) EXPECT_NEAR(t->GetObject().Angle(), 0.0f, 1e-3f) << t->GetObject().name;
    }
}

TEST_F(PlayingTest, FreeStyleHidesTraysAndShowsPoints) {
    Open(GameMode::FreeStyle);
    // Hidden here means scaled to zero; the active flag is not consulted.
    for (engine::Object* ref : {bs->bottomRef, bs->topRef, bs->bottomKingRef, bs->topKingRef})
        EXPECT_EQ(ref->LocalScale(), Vector3::Zero()) << ref->name;
    EXPECT_EQ(bs->freeStylePointsRef->LocalScale(), Vector3::One());
    EXPECT_EQ(ScoreOf(0), "<size=20>0</size>/120");
}

TEST_F(PlayingTest, OtherRuleSetsKeepTraysAndCounts) {
    Open(GameMode::Carrom);
    EXPECT_EQ(bs->bottomRef->LocalScale(), Vector3::One());
    EXPECT_EQ(bs->freeStylePointsRef->LocalScale(), Vector3::Zero())
        << "the points display keeps its scene scale";
    EXPECT_EQ(ScoreOf(0), "0");
    EXPECT_EQ(bs->player1NameText->text, "PLAYER 1") << "two people on one device";
    EXPECT_EQ(bs->player2NameText->text, "PLAYER 2");
}

TEST_F(PlayingTest, SkinsFromTheGlobalStatePaintTheTable) {
    Open(GameMode::Disc, true, 1, [](GS& g) {
        g.StrikerSprite = g.Strikers[2];
        g.TokanSprite = g.Tokans[1];
        g.BoardSprite = g.Boards[2];
    });
    const auto* skin = bs->GetObject().GetComponent<scenes::TableSkin>();
    ASSERT_NE(skin, nullptr);
    EXPECT_EQ(skin->BoardImage->sprite, gs->Boards[2]);
    // Checked before the loop, since an empty list would let the loop pass without comparing a
    // single sprite.
    ASSERT_EQ(skin->MyPieces.size(), 9u);
    for (auto* img : skin->MyPieces) EXPECT_EQ(img->sprite, gs->Tokans[1]);
    ASSERT_EQ(skin->Strikers.size(), 3u) << "the striker and the two sliders' handles";
    for (auto* img : skin->Strikers) EXPECT_EQ(img->sprite, gs->Strikers[2]);
}

TEST_F(PlayingTest, FirstTurnIsTheBottomSideWithTheStrikerMidBaseline) {
    Open(GameMode::Disc, true);
    ASSERT_TRUE(WaitForPlayerTurn());
    EXPECT_EQ(bs->First_Turn, 0);
    EXPECT_EQ(striker()->GetObject().Parent(), bs->BottomStrikerParent);
    // Half of 253 gives a local x of 126.5, measured from the parent checked above.
    EXPECT_FLOAT_EQ(striker()->GetObject().LocalPosition().x, 0.5f * 253);
    EXPECT_TRUE(striker()->Collider()->IsTrigger());
    EXPECT_TRUE(striker()->turnGlow->ActiveSelf());
    EXPECT_TRUE(bs->bottomSlider->GetObject().ActiveSelf());
    EXPECT_FALSE(bs->topSlider->GetObject().ActiveSelf());
    EXPECT_EQ(striker()->GetObject().tag, tags::kStriker);
}
