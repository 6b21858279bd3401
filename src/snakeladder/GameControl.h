#pragma once
// The referee of the Snake & Ladder board. Each frame it shows whose throw
// comes next, notices when the walking token has gone as many waypoints as
// were thrown, applies a snake or ladder there (a jump, not a walk), stops the
// token and records where it stands, and announces the first token to reach
// the finish.
//
// Its fields live in the engine (GameControl::State), so the values outlive a
// reload of the play scene; only nofPlayers is not reset at start (the menus
// write it before loading).
#include <string>

#include "engine/Component.h"
#include "engine/Engine.h"
#include "engine/Handle.h"
#include "engine/Object.h"
#include "engine/ui/ParticleBurst.h"

class FollowThePath;

class GameControl : public engine::Component {
public:
    // The referee's fields, kept by the engine rather than the component so
    // they outlive a reload of the play scene (each engine has its own).
    struct State {
        // Found by name at start: "WhoWinsText", "P1Move".."P4Move", "Player1".."Player4".
        engine::Ref<engine::Object> whoWinsTextShadow;
        engine::Ref<engine::Object> player1MoveText, player2MoveText, player3MoveText, player4MoveText;
        engine::Ref<engine::Object> player1, player2, player3, player4;

        int nofPlayers = 0;      // 1..4, written by the menus; 0 until one has
        int diceSideThrown = 0;  // the number last thrown
        int player1StartWaypoint = 0, player2StartWaypoint = 0, player3StartWaypoint = 0,
            player4StartWaypoint = 0;
        bool gameOver = false;  // a token has reached the finish; the die no longer rolls
        // "COMPUTER" on the home's pop-up: every seat but the first is the
        // computer's, which taps the die itself. Written by the menus with nofPlayers.
        bool vsComputer = false;
        int winner = 0;  // the seat that reached the finish first, 0 while the game is on
    };
    // The running engine's (engine::Engine::Current), and each field by its name.
    static State& Shared() { return engine::Engine::Current().Kept<State>(); }
    static engine::Ref<engine::Object>& whoWinsTextShadow() { return Shared().whoWinsTextShadow; }
    static engine::Ref<engine::Object>& player1MoveText() { return Shared().player1MoveText; }
    static engine::Ref<engine::Object>& player2MoveText() { return Shared().player2MoveText; }
    static engine::Ref<engine::Object>& player3MoveText() { return Shared().player3MoveText; }
    static engine::Ref<engine::Object>& player4MoveText() { return Shared().player4MoveText; }
    static engine::Ref<engine::Object>& player1() { return Shared().player1; }
    static engine::Ref<engine::Object>& player2() { return Shared().player2; }
    static engine::Ref<engine::Object>& player3() { return Shared().player3; }
    static engine::Ref<engine::Object>& player4() { return Shared().player4; }
    static int& nofPlayers() { return Shared().nofPlayers; }
    static int& diceSideThrown() { return Shared().diceSideThrown; }
    static int& player1StartWaypoint() { return Shared().player1StartWaypoint; }
    static int& player2StartWaypoint() { return Shared().player2StartWaypoint; }
    static int& player3StartWaypoint() { return Shared().player3StartWaypoint; }
    static int& player4StartWaypoint() { return Shared().player4StartWaypoint; }
    static bool& gameOver() { return Shared().gameOver; }
    static bool& vsComputer() { return Shared().vsComputer; }
    static int& winner() { return Shared().winner; }

    // Starts the walk of this player's token (1..4; any other value moves
    // nothing) and tells the die that its result has been handed on.
    static void MovePlayer(int playerToMove);

    // The token and start waypoint of player 1..4 (null / a dummy otherwise).
    static FollowThePath* Token(int player);
    static int& StartWaypoint(int player);
    // Some token is still walking towards its landing square.
    static bool AnyTokenWalking();
    // The last throw is over as far as the board is concerned: no token walks,
    // and a token that reached the finish has been declared the winner (the
    // referee may see the arrival only in the next frame, after that frame's taps).
    static bool ThrowSettled();
    // Seat 2..nofPlayers of a game against the computer.
    static bool IsComputerSeat(int player);
    // The seat's name on its panel: "PLAYER 3"; against the computer "YOU",
    // "COMPUTER" (or "COMPUTER 1".."COMPUTER 3" when there are several).
    static std::string SeatName(int player);
    // The winner text: "Player 3 Wins"; against the computer "You Win" or "Computer 2 Wins".
    static std::string WinnerText(int player);

    // Scene data beyond the referee's kept fields: a celebration when the game is won.
    engine::ParticleBurst* winParticles = nullptr;  // played once

    void Start() override;
    void Update() override;

private:
    static engine::Ref<engine::Object>& MoveText(int player);
    static engine::Ref<engine::Object>& TokenObject(int player);
    void ShowTurn(int whosTurn);
    void TestArrival(int player);
    void TestWin(int player);
    bool m_celebrated = false;
};
