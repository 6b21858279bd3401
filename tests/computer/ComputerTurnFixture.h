#pragma once
// A match against the computer stopped at the top side's turn, before the
// computer plans it: a test then lays the table out and lets it plan.
#include "../carrom/PlayingFixture.h"
#include "computer/Computer.h"

class ComputerTurnTest : public PlayingTest {
protected:
    Computer* robo = nullptr;

    // The top side's turn against the computer, its own planning held back.
    void TopTurn(GameMode mode) {
        Open(mode, true, 13);
        ASSERT_TRUE(WaitForPlayerTurn());
        ASSERT_NO_FATAL_FAILURE(GiveTurnTo(1));
        ASSERT_TRUE(RunUntil([&] { return bs->_isComputerTurn; }, 2));
        bs->CancelInvoke("TakeRoboTurn");
        robo = Computer::Inst();
        ASSERT_NE(robo, nullptr);
    }
};
