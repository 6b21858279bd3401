// Pockets take pieces off the table and credit them; penalties take the newest
// credited piece back to the centre; flights carry pieces to their trays.
#include <algorithm>

#include "PlayingFixture.h"
#include "backends/audio/SoundRecording.h"
#include "ids/SoundId.h"

using engine::Vector2;
using engine::Vector3;

class PocketTest : public PlayingTest {
protected:
    void Begin(GameMode mode, int side = 0) {
        Open(mode, false, 7);
        ASSERT_TRUE(WaitForPlayerTurn());
        ASSERT_NO_FATAL_FAILURE(SetTurn(side));
        ClearTableExcept({"White1", "White2", "White3", "Black1", "Queen"});
        Frames(2);
    }
    Vector3 PocketAt(int i) { return E().Find("Poket" + std::to_string(i))->Position(); }
    // The piece rolls into pocket i during a shot.
    void Drop(const std::string& name, int pocket = 0) {
        bs->isAddedForce = true;  // a shot in motion, as after a release
        bs->table().BeginShot();
        Tokan* t = Piece(name);
        Vector3 at = PocketAt(pocket);
        Place(t, at.XY() + (BoardCentre() - at.XY()).Normalized() * 0.08f);
        t->rg->SetVelocity((at.XY() - t->GetObject().Position().XY()).Normalized() * 2.0f);
        bs->table().MarkMoving(t->tableIndex);
        ASSERT_TRUE(RunUntil([&] { return !t->rg; }, 1)) << name << " did not drop";
    }
    static bool Has(const std::vector<engine::Object*>& list, const Tokan* t) {
        return std::find(list.begin(), list.end(), &t->GetObject()) != list.end();
    }
};

TEST_F(PocketTest, CreditGoesByColourOrToTheShooterInFreeStyle) {
    struct Case {
        GameMode mode;
        int side;
        const char* piece;
        bool toTop;
    };
    const Case cases[] = {
        {GameMode::Disc, 0, "Black1", true},       {GameMode::Disc, 1, "White1", false},
        {GameMode::Carrom, 0, "Black1", true},     {GameMode::Carrom, 1, "White1", false},
        {GameMode::FreeStyle, 0, "Black1", false}, {GameMode::FreeStyle, 1, "White1", true},
    };
    for (const Case& c : cases) {
        Begin(c.mode, c.side);
        Drop(c.piece);
        Tokan* t = Piece(c.piece);
        EXPECT_EQ(Has(bs->topTokanInPoket(), t), c.toTop) << GameModeName(c.mode) << " side " << c.side;
        EXPECT_EQ(Has(bs->bottomTokanInPocket(), t), !c.toTop) << GameModeName(c.mode) << " side " << c.side;
        EXPECT_TRUE(Has(bs->currentTurnPoketTokans(), t));
        EXPECT_FALSE(t->Collider()->Enabled());
    }
}

TEST_F(PocketTest, TheQueenIsNeverCredited) {
    for (GameMode mode : {GameMode::Carrom, GameMode::FreeStyle}) {
        Begin(mode, 1);
        Drop("Queen");
        Tokan* q = Piece("Queen");
        EXPECT_FALSE(Has(bs->topTokanInPoket(), q));
        EXPECT_FALSE(Has(bs->bottomTokanInPocket(), q));
        EXPECT_TRUE(Has(bs->currentTurnPoketTokans(), q));
    }
}

TEST_F(PocketTest, DropShrinksThePieceAtThePocketThenAsksForTheResolution) {
    Begin(GameMode::Carrom);
    Drop("White1");
    Tokan* t = Piece("White1");
    EXPECT_TRUE(t->isMove()) << "still moving until its drop animation ends";
    Seconds(0.3);
    EXPECT_NEAR(t->GetObject().LocalScale().x, 0.9f, 1e-4f);
    EXPECT_FALSE(t->isMove());
    EXPECT_TRUE(bs->_isChangeTurn);
}

TEST_F(PocketTest, TwoPenaltiesReturnTheTwoNewestPiecesNewestFirst) {
    Begin(GameMode::Carrom);
    for (const char* n : {"White1", "White2", "White3"}) Drop(n);
    Seconds(2.5);  // the shot resolves: own pieces fly to the tray, the turn stays
    ASSERT_EQ(bs->bottomTokanInPocket().size(), 3u);
    bs->StartSequence(bs->PayPenalty(0, 0));
    bs->StartSequence(bs->PayPenalty(0, 0.1f));
    Seconds(0.05);
    EXPECT_EQ(bs->bottomTokanInPocket().size(), 2u);
    EXPECT_FALSE(Has(bs->bottomTokanInPocket(), Piece("White3"))) << "the newest goes first";
    Seconds(0.1);
    ASSERT_EQ(bs->bottomTokanInPocket().size(), 1u);
    EXPECT_EQ(bs->bottomTokanInPocket()[0], &Piece("White1")->GetObject());
    EXPECT_TRUE(Foul()->FoulObj->ActiveSelf());
    EXPECT_EQ(ScoreOf(0), "1");

    Seconds(1.2);  // the return: 0.5 s delay, 0.5 s move; a new body at 0.7 s
    for (const char* n : {"White2", "White3"}) {
        Tokan* t = Piece(n);
        EXPECT_TRUE(t->rg) << n;
        EXPECT_FLOAT_EQ(t->rg->Mass(), Tokan::kLightMass);
        EXPECT_TRUE(t->Collider()->Enabled());
        EXPECT_EQ(t->GetObject().LocalScale(), Vector3::One());
    }
    EXPECT_FALSE(Foul()->FoulObj->ActiveSelf()) << "the banner folds away a second later";
}

// A penalty on a side with nothing credited shows the banner and takes nothing,
// not even the other side's piece; the same penalty on the side that has one
// takes it back, with the return's sound.
TEST_F(PocketTest, PenaltyWithNothingCreditedShowsTheBannerOnly) {
    struct Case {
        const char* what;
        int penaltyOn;
        bool returns;  // Black1, credited to the top side, goes back to the centre
    };
    const Case cases[] = {
        {.what = "the bottom side, with nothing credited", .penaltyOn = 0, .returns = false},
        {.what = "the top side, which holds Black1", .penaltyOn = 1, .returns = true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Begin(GameMode::Disc);
        gs->isSound = true;
        CreditToTray(1, {"Black1"});
        ASSERT_TRUE(bs->bottomTokanInPocket().empty());
        Tokan* black = Piece("Black1");
        const Vector3 inTray = black->GetObject().Position();
        engine::SoundRecording rec;
        bs->StartSequence(bs->PayPenalty(c.penaltyOn, 0));
        Seconds(0.4);
        EXPECT_TRUE(Foul()->FoulObj->ActiveSelf()) << "the banner shows either way";
        EXPECT_EQ(Has(bs->topTokanInPoket(), black), !c.returns);
        EXPECT_TRUE(bs->bottomTokanInPocket().empty());
        EXPECT_EQ(ScoreOf(1), c.returns ? "0" : "1");
        EXPECT_EQ(ScoreOf(0), "0");
        EXPECT_EQ(bs->IsInvoking("playPanelySound"), c.returns);
        Seconds(1.0);  // a return has ended by now: the piece is at the centre with a body
        EXPECT_FALSE(Foul()->FoulObj->ActiveSelf()) << "the banner folds away a second later";
        EXPECT_EQ(static_cast<bool>(black->rg), c.returns);
        if (c.returns)
            EXPECT_LT(Vector3::Distance(black->GetObject().LocalPosition(), Vector3::Zero()), 1e-3f);
        else
            EXPECT_EQ(black->GetObject().Position(), inTray) << "left in its tray";
        int returnSounds = 0;
        for (const engine::PlayedSound& p : rec.Played())
            returnSounds += p.clip == gs->_Clips[SoundIndex(SoundId::PieceReturns)]->name;
        EXPECT_EQ(returnSounds, c.returns ? 1 : 0);
    }
}

TEST_F(PocketTest, FlightsGoToTheTrayOfTheRightSide) {
    struct Case {
        GameMode mode;
        const char* piece;
        int sideAtFlight;
        const char* tray;
    };
    const Case cases[] = {
        {GameMode::Disc, "White1", 1, "BottomTray"},  // by colour, whoever plays
        {GameMode::Carrom, "Black1", 0, "TopTray"},
        {GameMode::Carrom, "Queen", 1, "TopQueenTray"},  // the queen: the side to play now
        {GameMode::Carrom, "Queen", 0, "BottomQueenTray"},
        {GameMode::FreeStyle, "White1", 1, "TopTray"},  // everything: the side to play now
        {GameMode::FreeStyle, "Queen", 0, "BottomTray"},
    };
    for (const Case& c : cases) {
        Begin(c.mode, 0);
        Drop(c.piece);
        Tokan* t = Piece(c.piece);
        Seconds(0.3);
        SetTurn(c.sideAtFlight);  // the turn may have passed before the flight starts
        bs->StopAllSequences();   // keep the next turn's set-up out of the way
        t->StopAllSequences();
        t->tokanInPoketMoveTokan();
        Seconds(1.7);
        Vector3 tray = E().Find(c.tray)->Position();
        EXPECT_NEAR(Vector3::Distance(t->GetObject().Position(), tray), 0.0f, 1e-3f)
            << GameModeName(c.mode) << " " << c.piece << " side " << c.sideAtFlight;
        if (c.mode == GameMode::FreeStyle) {
            EXPECT_NEAR(t->GetObject().LocalScale().x, 0.0f, 1e-4f);
        }
    }
}
