#pragma once
// The referee of the Snake & Ladder board. Each frame it shows whose throw
// comes next, notices when the walking token has gone as many waypoints as
// were thrown, applies a snake or ladder there (a jump, not a walk), stops the
// token and records where it stands, and announces the first token to reach
// the finish.
//
// Every field is static, so the values outlive a reload of the play scene;
// only nofPlayers is not reset at start (the menus write it before loading).
#include <string>

#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/Object.h"
#include "engine/ui/ParticleBurst.h"

class FollowThePath;

class GameControl : public engine::Component {
public:
    // Found by name at start: "WhoWinsText", "P1Move".."P4Move", "Player1".."Player4".
    static engine::Ref<engine::Object> whoWinsTextShadow;
    static engine::Ref<engine::Object> player1MoveText, player2MoveText, player3MoveText, player4MoveText;
    static engine::Ref<engine::Object> player1, player2, player3, player4;

    static int nofPlayers;      // 1..4, written by the menus; 0 until one has
    static int diceSideThrown;  // the number last thrown
    static int player1StartWaypoint, player2StartWaypoint, player3StartWaypoint, player4StartWaypoint;
    static bool gameOver;  // a token has reached the finish; the die no longer rolls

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

    // Scene data beyond the referee's own statics: a celebration when the game is won.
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
