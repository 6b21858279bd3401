// Turn resolution: what every kind of shot does to the pieces, the queen and
// the side to play. Shots are staged on the real table: pieces are sent
// through a real pocket in the order given, and the board resolves the shot
// when their drop animations end.
#include <algorithm>

#include "PlayingFixture.h"
#include "carrom/CornerPocket.h"
#include "scenes/carrom/QueenHint.h"

using engine::Vector3;

namespace {

struct Staged {
    GameMode mode = GameMode::Carrom;
    int side = 0;
    std::vector<std::string> credited[2] = {};  // already in the trays before the shot
    bool queenPending = false;                  // the side pocketed the queen last shot
    std::vector<std::string> drops;             // in dropping order
    bool strikerDropped = false;
};

class ResolutionTest : public PlayingTest {
protected:
    CornerPocket* Pocket() { return E().Find("Poket0")->GetComponent<CornerPocket>(); }

    void Stage(const Staged& s) {
        Open(s.mode, false, 21);
        ASSERT_TRUE(WaitForPlayerTurn());
        if (s.side == 1) {
            ASSERT_NO_FATAL_FAILURE(GiveTurnTo(1));
        }
        for (int side : {0, 1}) {
            ASSERT_NO_FATAL_FAILURE(CreditToTray(side, s.credited[side]));
        }
        if (s.queenPending) {
            Tokan* q = Piece("Queen");
            q->tokanInPoket();
            q->GetObject().SetPosition((s.side == 0 ? bs->bottomKingRef : bs->topKingRef)->Position());
            ASSERT_TRUE(StageMatch(*bs, [](carrom::MatchState& m) { m.isCoverMove = true; }));
            ASSERT_EQ(bs->King(), q);
        }
        Frames(2);
        // The shot: everything named drops, then the board resolves.
        bs->isAddedForce = true;  // a shot in motion, as after a release
        bs->table().BeginShot();
        bs->_isPlayerTurn = false;  // as the release does
        striker()->Collider()->SetIsTrigger(false);
        for (const std::string& n : s.drops) {
            Tokan* t = Piece(n);
            bs->table().MarkMoving(t->tableIndex);
            Pocket()->OnTriggerEnter2D(*t->Collider());
        }
        if (s.strikerDropped) {
            bs->table().MarkMoving(-1);
            Pocket()->OnTriggerEnter2D(*striker()->Collider());
        } else {
            bs->table().StopStriker();
            if (s.drops.empty()) bs->ChangeTurn();  // the striker's stop is what asks
        }
        ASSERT_TRUE(RunUntil([&] { return bs->_isChangeTurn; }, 2)) << "the shot did not resolve";
        resolvedAt = E().GetTime().realTime;
    }
    // Lets penalties, returns and flights finish.
    void Settle() { Seconds(2.2); }

    bool InTray(const std::string& n, int side) {
        const auto l = side == 0 ? bs->bottomTokanInPocket() : bs->topTokanInPoket();
        return std::find(l.begin(), l.end(), &Piece(n)->GetObject()) != l.end();
    }
    // Back on the table at the centre (pieces returned together nudge each other apart).
    bool BackAtCentre(const std::string& n) {
        Tokan* t = Piece(n);
        bool credited = InTray(n, 0) || InTray(n, 1);
        return t->rg && !credited && t->Collider()->Enabled() &&
               Vector3::Distance(t->GetObject().Position(), bs->tokanContainer->Position()) < 0.5f;
    }
    double resolvedAt = 0;
};

}  // namespace

TEST_F(ResolutionTest, NothingDroppedPassesTheTurnAndAPendingCoverFails) {
    Staged s;
    s.credited[0] = {"White1"};
    s.queenPending = true;
    ASSERT_NO_FATAL_FAILURE(Stage(s));
    EXPECT_EQ(bs->First_Turn, 1);
    EXPECT_FALSE(bs->isCoverMove);
    EXPECT_EQ(bs->King(), nullptr);
    Settle();
    EXPECT_TRUE(BackAtCentre("Queen"));
    EXPECT_EQ(bs->King_Winner_Index, -1);
    EXPECT_TRUE(InTray("White1", 0)) << "no foul, nothing taken back";
}

TEST_F(ResolutionTest, StrikerAloneCostsTheNewestCreditedPiece) {
    Staged s;
    s.credited[0] = {"White1", "White2"};
    s.strikerDropped = true;
    ASSERT_NO_FATAL_FAILURE(Stage(s));
    EXPECT_EQ(bs->First_Turn, 1);
    EXPECT_TRUE(Foul()->FoulObj->ActiveSelf()) << "the foul banner unfolds";
    Settle();
    EXPECT_TRUE(InTray("White1", 0));
    EXPECT_FALSE(InTray("White2", 0));
    EXPECT_TRUE(BackAtCentre("White2"));
    EXPECT_EQ(ScoreOf(0), "1");
}

TEST_F(ResolutionTest, FoulWithNothingCreditedShowsTheBannerOnly) {
    Staged s;
    s.strikerDropped = true;
    ASSERT_NO_FATAL_FAILURE(Stage(s));
    EXPECT_EQ(bs->First_Turn, 1);
    EXPECT_TRUE(Foul()->FoulObj->ActiveSelf());
    Settle();
    EXPECT_TRUE(bs->bottomTokanInPocket().empty());
    EXPECT_FALSE(Foul()->FoulObj->ActiveSelf());
}

TEST_F(ResolutionTest, StrikerWithTwoOwnPiecesReturnsThreeNewestFirst) {
    Staged s;
    s.credited[0] = {"White1"};
    s.drops = {"White2", "Black1", "White3"};
    s.strikerDropped = true;
    ASSERT_NO_FATAL_FAILURE(Stage(s));
    // Returns start 0, 0.1 and 0.2 s after the resolution: White3, White2, then White1.
    auto creditedAt = [&](double t) {
        RunUntil([&] { return E().GetTime().realTime >= resolvedAt + t; }, 1);
        return bs->bottomTokanInPocket().size();
    };
    EXPECT_EQ(creditedAt(0.05), 2u);
    EXPECT_FALSE(InTray("White3", 0)) << "the newest goes first";
    EXPECT_EQ(creditedAt(0.15), 1u);
    EXPECT_FALSE(InTray("White2", 0));
    EXPECT_EQ(creditedAt(0.25), 0u);
    Settle();
    for (const char* n : {"White1", "White2", "White3"}) EXPECT_TRUE(BackAtCentre(n)) << n;
    EXPECT_TRUE(InTray("Black1", 1)) << "the opponent's piece goes to the opponent";
    EXPECT_EQ(bs->First_Turn, 1);
}

TEST_F(ResolutionTest, StrikerWithTheQueenSendsItStraightBack) {
    Staged s;
    s.credited[0] = {"White1"};
    s.drops = {"Queen", "White2"};
    s.strikerDropped = true;
    ASSERT_NO_FATAL_FAILURE(Stage(s));
    EXPECT_EQ(bs->King_Winner_Index, -1);
    EXPECT_FALSE(bs->isCoverMove);
    EXPECT_EQ(bs->First_Turn, 1);
    Settle();
    for (const char* n : {"Queen", "White1", "White2"}) EXPECT_TRUE(BackAtCentre(n)) << n;
}

TEST_F(ResolutionTest, OutcomesOfOrdinaryShots) {
    struct Case {
        const char* what;
        GameMode mode;
        int side;
        std::vector<std::string> drops;
        bool queenPending;
        int nextSide;
        int queenWinner;
        bool coverPending;
    };
    const std::vector<Case> cases = {
        {"own piece keeps the turn", GameMode::Carrom, 0, {"White1"}, false, 0, -1, false},
        {"own piece covers the queen", GameMode::Carrom, 0, {"White1"}, true, 0, 0, false},
        {"opponent's piece passes, cover fails", GameMode::Carrom, 0, {"Black1"}, true, 1, -1, false},
        {"queen alone waits for cover", GameMode::Carrom, 1, {"Queen"}, false, 1, -1, true},
        {"queen and own piece: won at once", GameMode::Carrom, 1, {"Queen", "Black2"}, false, 1, 1, false},
        {"top side's own piece", GameMode::Disc, 1, {"Black1", "Black2"}, false, 1, -1, false},
        {"Disc: opponent's piece passes", GameMode::Disc, 1, {"White1"}, false, 0, -1, false},
        {"FreeStyle: either colour keeps the turn", GameMode::FreeStyle, 0, {"Black1"}, false, 0, -1, false},
        {"FreeStyle: either colour covers", GameMode::FreeStyle, 1, {"White1"}, true, 1, 1, false},
    };
    for (const Case& c : cases) {
        Staged s;
        s.mode = c.mode;
        s.side = c.side;
        s.drops = c.drops;
        s.queenPending = c.queenPending;
        ASSERT_NO_FATAL_FAILURE(Stage(s));
        EXPECT_EQ(bs->First_Turn, c.nextSide) << c.what;
        EXPECT_EQ(bs->King_Winner_Index, c.queenWinner) << c.what;
        EXPECT_EQ(bs->isCoverMove, c.coverPending) << c.what;
        Settle();
        for (const std::string& n : c.drops) {
            if (n == "Queen") continue;
            int owner = c.mode == GameMode::FreeStyle ? c.side : (n.rfind("White", 0) == 0 ? 0 : 1);
            EXPECT_TRUE(InTray(n, owner)) << c.what << ": " << n;
        }
    }
}

TEST_F(ResolutionTest, LastPieceBeforeTheQueenIsAFoulInCarromOnly) {
    const std::vector<std::string> eight = {"White1", "White2", "White3", "White4",
                                            "White5", "White6", "White7", "White8"};
    {
        Staged s;
        s.credited[0] = eight;
        s.drops = {"White9"};
        ASSERT_NO_FATAL_FAILURE(Stage(s));
        EXPECT_EQ(bs->First_Turn, 1);
        Settle();
        EXPECT_TRUE(BackAtCentre("White9")) << "the last piece comes back";
        EXPECT_TRUE(BackAtCentre("White8")) << "and one more of the side's";
        EXPECT_EQ(bs->bottomTokanInPocket().size(), 7u);
    }
    {
        Staged s;
        s.mode = GameMode::Disc;
        s.credited[0] = eight;
        s.drops = {"White9"};
        ASSERT_NO_FATAL_FAILURE(Stage(s));
        Settle();
        EXPECT_EQ(bs->bottomTokanInPocket().size(), 9u) << "in Disc the ninth piece wins";
        EXPECT_TRUE(bs->IsMatchOver());
        EXPECT_TRUE(bs->WinnerPopup->ActiveSelf());
    }
}

TEST_F(ResolutionTest, OpponentsLastPieceBeforeTheQueenCostsBothSides) {
    Staged s;
    s.credited[0] = {"White1"};
    s.credited[1] = {"Black1", "Black2", "Black3", "Black4", "Black5", "Black6", "Black7", "Black8"};
    s.drops = {"Black9"};
    ASSERT_NO_FATAL_FAILURE(Stage(s));
    EXPECT_EQ(bs->First_Turn, 1);
    Settle();
    EXPECT_TRUE(BackAtCentre("Black9")) << "the opponent's last piece comes back";
    EXPECT_TRUE(BackAtCentre("White1")) << "and the side pays one of its own";
    EXPECT_EQ(bs->topTokanInPoket().size(), 8u);
}

TEST_F(ResolutionTest, OrderOfTheQueenAndTheLastPieceMatters) {
    const std::vector<std::string> eight = {"White1", "White2", "White3", "White4",
                                            "White5", "White6", "White7", "White8"};
    {
        Staged s;  // the queen first: the last piece covers it
        s.credited[0] = eight;
        s.drops = {"Queen", "White9"};
        ASSERT_NO_FATAL_FAILURE(Stage(s));
        EXPECT_EQ(bs->King_Winner_Index, 0);
        EXPECT_EQ(bs->First_Turn, 0);
        Settle();
        EXPECT_EQ(bs->bottomTokanInPocket().size(), 9u);
        EXPECT_TRUE(bs->IsMatchOver());
    }
    {
        Staged s;  // the last piece first: a foul, though the queen is still won
        s.credited[0] = eight;
        s.drops = {"White9", "Queen"};
        ASSERT_NO_FATAL_FAILURE(Stage(s));
        EXPECT_EQ(bs->King_Winner_Index, 0);
        EXPECT_EQ(bs->First_Turn, 1) << "the foul's penalty passes the turn";
        Settle();
        EXPECT_EQ(bs->bottomTokanInPocket().size(), 7u);
    }
}

TEST_F(ResolutionTest, NinePiecesFromSevenEndTheMatchWithoutTheQueen) {
    Staged s;
    s.credited[0] = {"White1", "White2", "White3", "White4", "White5", "White6", "White7"};
    s.drops = {"White8", "White9"};
    ASSERT_NO_FATAL_FAILURE(Stage(s));
    Settle();
    EXPECT_EQ(bs->bottomTokanInPocket().size(), 9u);
    EXPECT_EQ(bs->King_Winner_Index, -1);
    EXPECT_TRUE(bs->IsMatchOver());
    EXPECT_TRUE(bs->WinnerPopup->ActiveSelf());
    EXPECT_FALSE(bs->_isPlayerTurn) << "no further turn is set up";
}

// A flight that lands while a foul's penalties are still to be paid, and lifts
// its side past the target, declares nothing yet: the penalties may take the
// score back under it. Once the last is paid, the score decides.
TEST_F(ResolutionTest, NoWinnerIsDeclaredWhilePenaltiesArePending) {
    struct Case {
        const char* name;
        std::vector<std::string> credited;  // FreeStyle: white 20, black 10
        bool wins;                          // after the landing white and the two penalties
    };
    const Case cases[] = {
        {"110, a white lands (130), two back (100): the match goes on", Coins("White", 1, 5), false},
        {"150, a white lands (170), two back (140): the winner shows", Coins("White", 1, 7), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Open(GameMode::FreeStyle, false, 21);
        ASSERT_TRUE(WaitForPlayerTurn());
        std::vector<std::string> credited = c.credited;
        credited.push_back("Black1");
        ASSERT_NO_FATAL_FAILURE(CreditToTray(0, credited));
        Frames(2);
        // A striker foul's two penalties, a tenth of a second apart.
        bs->StartSequence(bs->PayPenalty(0, 0.2f), "PayPenalty");
        bs->StartSequence(bs->PayPenalty(0, 0.3f), "PayPenalty");
        // An earlier shot's piece lands in the tray meanwhile, as its flight's end does.
        ASSERT_NO_FATAL_FAILURE(CreditToTray(0, {"White9"}));
        bs->displayWinner();
        EXPECT_FALSE(bs->WinnerPopup->ActiveSelf()) << "declared with penalties still to pay";
        Seconds(0.6);
        EXPECT_EQ(bs->bottomTokanInPocket().size(), credited.size() - 1);
        EXPECT_EQ(bs->IsMatchOver(), c.wins);
        EXPECT_EQ(bs->WinnerPopup->ActiveSelf(), c.wins);
    }
}

// In FreeStyle a striker foul's penalties take the side's newest credited
// pieces, whatever their colour: an own-colour drop they spare stays credited,
// goes to its tray like any other, and its landing may win the match.
TEST_F(ResolutionTest, AFreeStyleDropThePenaltiesSpareFliesToItsTrayAndMayWin) {
    struct Case {
        const char* name;
        std::vector<std::string> credited;  // white 20, black 10
        bool wins;
    };
    const Case cases[] = {
        {"40, then a white and two blacks with the striker: 60", Coins("White", 1, 2), false},
        {"100, then a white and two blacks with the striker: 120 wins", Coins("White", 1, 5), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Staged s;
        s.mode = GameMode::FreeStyle;
        s.credited[0] = c.credited;
        s.drops = {"White6", "Black1", "Black2"};
        s.strikerDropped = true;
        ASSERT_NO_FATAL_FAILURE(Stage(s));
        Settle();
        EXPECT_TRUE(BackAtCentre("Black2")) << "the newest credited piece pays first";
        EXPECT_TRUE(BackAtCentre("Black1"));
        EXPECT_TRUE(InTray("White6", 0));
        EXPECT_EQ(bs->bottomPlayerPoint(), c.wins ? 120 : 60);
        EXPECT_LT(Piece("White6")->GetObject().LocalScale().x, 0.01f) << "left in its pocket";
        EXPECT_EQ(bs->WinnerPopup->ActiveSelf(), c.wins);
    }
}

// The table says what the rules decided: the foul banner names the reason of
// the resolution's penalty, and the queen's card what her cover asks for, or
// whether she was covered or went back. Staged shots, as above.
TEST_F(ResolutionTest, TheTableSaysWhatTheRulesDecided) {
    struct Row {
        const char* what;
        Staged shot;
        const char* foul;   // the banner's reason, or null for no banner
        const char* queen;  // the queen's card, or null for none
    };
    const Row rows[] = {
        {.what = "striker alone",
         .shot = {.drops = {}, .strikerDropped = true},
         .foul = "STRIKER POCKETED",
         .queen = nullptr},
        {.what = "striker with the queen: she goes straight back",
         .shot = {.drops = {"Queen"}, .strikerDropped = true},
         .foul = "STRIKER POCKETED",
         .queen = "Not covered: the queen goes back to the centre"},
        {.what = "own last piece with the queen open",
         .shot = {.credited = {Coins("White", 1, 8), {}}, .drops = {"White9"}},
         .foul = "OWN LAST PIECE BEFORE THE QUEEN IS COVERED",
         .queen = nullptr},
        {.what = "the opponent's last piece with the queen open",
         .shot = {.credited = {{}, Coins("Black", 1, 8)}, .drops = {"Black9"}},
         .foul = "OPPONENT'S LAST PIECE BEFORE THE QUEEN IS COVERED",
         .queen = nullptr},
        {.what = "the queen alone",
         .shot = {.drops = {"Queen"}},
         .foul = nullptr,
         .queen = "Cover the queen: pocket one of yours on your next shot"},
        {.what = "the queen alone in FreeStyle, where any piece covers",
         .shot = {.mode = GameMode::FreeStyle, .drops = {"Queen"}},
         .foul = nullptr,
         .queen = "Cover the queen: pocket any piece on your next shot"},
        {.what = "the top side's queen",
         .shot = {.side = 1, .drops = {"Queen"}},
         .foul = nullptr,
         .queen = "Cover the queen: pocket one of yours on your next shot"},
        {.what = "a pending queen covered",
         .shot = {.queenPending = true, .drops = {"White1"}},
         .foul = nullptr,
         .queen = "Queen covered: she is won"},
        {.what = "a pending queen not covered",
         .shot = {.queenPending = true, .drops = {}},
         .foul = nullptr,
         .queen = "Not covered: the queen goes back to the centre"},
        {.what = "an ordinary drop says nothing",
         .shot = {.drops = {"White1"}},
         .foul = nullptr,
         .queen = nullptr},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        ASSERT_NO_FATAL_FAILURE(Stage(r.shot));
        Seconds(0.4);  // the banner and the card have unfolded
        engine::Object* card = E().FindComponent<scenes::QueenHint>()->card;
        ASSERT_NE(card, nullptr);
        EXPECT_EQ(Foul()->FoulObj->ActiveSelf(), r.foul != nullptr);
        if (r.foul) {
            EXPECT_EQ(Foul()->FoulObj->Find("ReasonStrip/Reason")->GetComponent<engine::Text>()->text,
                      r.foul);
        }
        EXPECT_EQ(card->ActiveSelf(), r.queen != nullptr);
        if (r.queen) {
            EXPECT_EQ(card->Find("Text")->GetComponent<engine::Text>()->text, r.queen);
        }
    }
}

// The request to cover stays over the table while the player thinks and
// goes with the covering shot; the outcome is said, then goes by itself.
TEST_F(ResolutionTest, TheQueenCardStaysUntilTheCoveringShot) {
    ASSERT_NO_FATAL_FAILURE(Stage({.drops = {"Queen"}}));
    ASSERT_TRUE(WaitForPlayerTurn());
    engine::Object* card = E().FindComponent<scenes::QueenHint>()->card;
    Seconds(6);
    EXPECT_TRUE(card->ActiveSelf()) << "still asking while the player aims";
    bs->Shoot({.slider = 0.5f, .direction = {0, 1}, .strength = 0.1f}, true);
    Seconds(0.5);
    EXPECT_FALSE(card->ActiveSelf()) << "gone with the shot";
    ASSERT_TRUE(RunUntil([this] { return bs->shotsResolved == 2; }, 20));
    Seconds(0.4);
    EXPECT_TRUE(card->ActiveSelf()) << "the outcome of the cover";
    Seconds(3);
    EXPECT_FALSE(card->ActiveSelf());
}

// A two-player turn that runs out passes without a shot, and so without the
// cover: the queen goes back to the centre (she is not left for the other
// side's next piece to win) and the card says so, then goes.
TEST_F(ResolutionTest, AQueenLeftUncoveredWhenTheTurnRunsOutGoesBack) {
    ASSERT_NO_FATAL_FAILURE(Stage({.drops = {"Queen"}}));
    scenes::QueenHint* hint = E().FindComponent<scenes::QueenHint>();
    ASSERT_TRUE(RunUntil([this] { return bs->turnsTimedOut == 1; }, 30));
    EXPECT_EQ(bs->First_Turn, 1);
    EXPECT_FALSE(bs->isCoverMove) << "the other side has no cover to make";
    EXPECT_EQ(bs->King_Winner_Index, -1);
    Seconds(0.5);
    EXPECT_TRUE(hint->card->ActiveSelf());
    EXPECT_EQ(hint->text->text, "Not covered: the queen goes back to the centre");
    Seconds(1.5);
    EXPECT_TRUE(BackAtCentre("Queen"));
    Seconds(2.5);
    EXPECT_FALSE(hint->card->ActiveSelf());
}
