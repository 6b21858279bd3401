// Snake & Ladder against the computer: its seats throw by themselves after a
// short pause, a finger cannot throw for them, a whole game ends with a
// winner, and Esc on a game under way asks before leaving.
#include <cstdlib>
#include <functional>

#include "backends/render/SdlRenderer.h"
#include "scenes/snakeladder/PlayerSeats.h"
#include "snakeladder/BoardRules.h"
#include "snakeladder/ComputerRoller.h"
#include "snakeladder/SnakeLadderFixture.h"

class ComputerSeatsTest : public SnakeLadderTest {
protected:
    ComputerRoller* Roller() const { return m_engine->FindComponent<ComputerRoller>(); }
    std::string TextOf(const std::string& name) const {
        engine::Object* o = Find(name);
        auto* t = o ? o->GetComponent<engine::Text>() : nullptr;
        return t ? t->text : std::string();
    }
    // The seats whose turn indicator shows.
    std::vector<int> IndicatorsShown() const {
        std::vector<int> shown;
        for (int p = 1; p <= 4; ++p)
            if (Find("P" + std::to_string(p) + "Move")) shown.push_back(p);
        return shown;
    }
};

TEST_F(ComputerSeatsTest, OnePlayerAgainstTheComputerIsYouAndOneComputer) {
    Open("DashboardSnakeLadder", 0);
    for (const char* b : {"oneP", "computer"}) {
        Tap(*Find(b));
        Frames(30);
    }
    ASSERT_EQ(E().ActiveScene(), "SnakeLadderPlayUI");
    Frames(2);
    EXPECT_EQ(GameControl::nofPlayers(), 2);
    EXPECT_FALSE(GameControl::IsComputerSeat(1));
    EXPECT_TRUE(GameControl::IsComputerSeat(2));
    EXPECT_FALSE(GameControl::IsComputerSeat(3)) << "no third seat in a game of two";
    // The seats say who sits there; the two unused ones are empty.
    auto* seats = m_engine->FindComponent<scenes::snakeladder::PlayerSeats>();
    ASSERT_NE(seats, nullptr);
    EXPECT_EQ(seats->seatName[0]->text, "YOU");
    EXPECT_EQ(seats->seatName[1]->text, "COMPUTER");
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(seats->seatEmpty[i]->ActiveSelf(), i >= 2) << "seat " << i + 1;
}

TEST_F(ComputerSeatsTest, TheComputerThrowsByItselfAfterAPauseAndNobodyThrowsForIt) {
    OpenBoardVsComputer(3, 7);
    EXPECT_EQ(TextOf("TapHint"), "TAP THE DIE TO ROLL");
    // Your throw first, then the turn passes to a computer (unless a six came).
    while (Dice::whosTurn() == 1) ASSERT_TRUE(Throw());
    ASSERT_TRUE(GameControl::IsComputerSeat(Dice::whosTurn()));
    EXPECT_EQ(TextOf("TapHint"), "THE COMPUTER ROLLS");
    const int rolls = die()->RollsStarted();
    // A finger on the computer's die does nothing, not even a rattle.
    auto* rattle = die()->GetObject().GetComponent<engine::SoundSource>();
    const int sounds = rattle->PlayCount();
    TapDie();
    EXPECT_EQ(die()->RollsStarted(), rolls);
    EXPECT_EQ(rattle->PlayCount(), sounds);
    // Its own throw comes after a pause of the drawn length, not at once and not never.
    const double settled = E().GetTime().time - 2 * kFrame;  // TapDie ran two frames
    ASSERT_TRUE(RunUntil([&] { return die()->RollsStarted() > rolls; }, 3));
    const double waited = E().GetTime().time - settled;
    EXPECT_GE(waited, ComputerRoller::kPauseMin - kFrame);
    EXPECT_LE(waited, ComputerRoller::kPauseMax + 2 * kFrame);
    EXPECT_EQ(rattle->PlayCount(), sounds + 1) << "the computer's throw rattles like yours";
}

TEST_F(ComputerSeatsTest, AWholeGameAgainstTheComputerEndsWithAWinner) {
    struct Case {
        const char* name;
        int players;
        uint64_t seed;
    };
    for (const Case c : {Case{"you and one computer", 2, 3}, Case{"you and three computers", 4, 11}}) {
        OpenBoardVsComputer(c.players, c.seed);
        int yourThrows = 0;
        // You tap on your turns only; every other throw is the computer's own.
        ASSERT_TRUE(RunUntil(
            [&] {
                if (GameControl::gameOver()) return true;
                if (Dice::whosTurn() == 1 && !die()->Busy()) {
                    TapDie();
                    ++yourThrows;
                }
                return false;
            },
            3600))
            << c.name;
        Frames(5);
        const int winner = GameControl::winner();
        ASSERT_GE(winner, 1) << c.name;
        ASSERT_LE(winner, c.players) << c.name;
        EXPECT_TRUE(Token(winner)->Finished()) << c.name;
        const std::string expected = winner == 1      ? "You Win"
                                     : c.players == 2 ? "Computer Wins"
                                                      : "Computer " + std::to_string(winner - 1) + " Wins";
        EXPECT_EQ(WinnerText(), expected) << c.name;
        EXPECT_GT(Roller()->Throws(), 0) << c.name;
        EXPECT_EQ(die()->RollsStarted(), yourThrows + Roller()->Throws()) << c.name;
        // After the win nobody throws again, and the indicator stays on the winner.
        const int rolls = die()->RollsStarted();
        Frames(240);
        EXPECT_EQ(die()->RollsStarted(), rolls) << c.name;
        EXPECT_EQ(IndicatorsShown(), std::vector<int>{winner}) << c.name;
        EXPECT_EQ(TextOf("Ribbon"), "WINNER") << c.name;
    }
}

TEST_F(ComputerSeatsTest, EscOnAGameUnderWayAsksFirstAndHoldsTheComputer) {
    OpenBoardVsComputer(2, 5);
    while (Dice::whosTurn() == 1) ASSERT_TRUE(Throw());
    Esc();
    ASSERT_NE(Find("LeavePopup"), nullptr) << "Esc asks before leaving";
    EXPECT_EQ(E().ActiveScene(), "SnakeLadderPlayUI");
    // While the question is open the computer keeps its hands still.
    const int rolls = die()->RollsStarted();
    Frames(180);
    EXPECT_EQ(die()->RollsStarted(), rolls);
    Esc();
    EXPECT_EQ(Find("LeavePopup"), nullptr) << "Esc again plays on";
    EXPECT_EQ(E().ActiveScene(), "SnakeLadderPlayUI");
    ASSERT_TRUE(RunUntil([&] { return die()->RollsStarted() > rolls; }, 3)) << "and the computer throws";
    // "STAY" plays on, "LEAVE" goes to the game's home.
    Esc();
    Tap(*Find("Stay"));
    EXPECT_EQ(Find("LeavePopup"), nullptr);
    Esc();
    Tap(*Find("Leave"));
    Frames(2);
    EXPECT_EQ(E().ActiveScene(), "DashboardSnakeLadder");
}

TEST_F(ComputerSeatsTest, EscAfterAWinGoesHomeWithoutAsking) {
    OpenBoard(2);
    Place(1, 98);
    die()->ShowDiceResult(5);
    ASSERT_TRUE(RunUntil([] { return GameControl::gameOver(); }));
    Frames(2);
    Esc(2);
    EXPECT_EQ(E().ActiveScene(), "DashboardSnakeLadder");
}

// With CARROM_SHOT_DIR set: you against two computers mid-game, you against
// one at its end, and a local game of four won, as pictures to look at.
TEST_F(ComputerSeatsTest, AgainstTheComputerOnScreen) {
    const char* dir = std::getenv("CARROM_SHOT_DIR");
    if (!dir) GTEST_SKIP() << "CARROM_SHOT_DIR is not set";
    // You tap on your turns until `done`; the computers throw by themselves.
    auto playUntil = [this](const std::function<bool()>& done, double seconds) {
        return RunUntil(
            [&] {
                if (!GameControl::gameOver() && Dice::whosTurn() == 1 && !die()->Busy()) TapDie();
                return done();
            },
            seconds);
    };
    // The renderer only for the pictures: a whole game drawn frame by frame is slow.
    auto shot = [this, dir](const char* name) {
        engine::SdlRenderer* r = engine::InstallOffscreenRenderer(E(), 540, 960);
        Frames(1);
        r->SaveScreenshot(std::string(dir) + "/" + name);
    };
    OpenBoardVsComputer(3, 4);
    const double mid = E().GetTime().time + 45;
    // Mid-throw of a computer: its seat lit, the line under the die saying so.
    ASSERT_TRUE(playUntil(
        [&] {
            return E().GetTime().time > mid && GameControl::IsComputerSeat(Dice::whosTurn()) &&
                   GameControl::AnyTokenWalking();
        },
        600));
    shot("screenshot-snakeladder-vs-computer.png");
    OpenBoardVsComputer(2, 4);
    ASSERT_TRUE(playUntil([] { return GameControl::gameOver(); }, 3600));
    Frames(60);  // the banner in, the confetti mid-air
    shot("screenshot-snakeladder-vs-computer-winner.png");
    // Four people on one device: the fourth wins, and the arrow stays on its seat.
    OpenBoard(4);
    for (int p = 1; p <= 3; ++p) Place(p, 10 * p + 7);
    Place(4, 97);
    Dice::whosTurn() = 4;
    die()->ShowDiceResult(5);
    ASSERT_TRUE(RunUntil([] { return GameControl::gameOver(); }));
    Frames(60);
    shot("screenshot-snakeladder-winner.png");
}
