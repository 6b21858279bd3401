/*
 * Referees the board by polling: the die stores a number and calls MovePlayer, the token walks by
 * itself, and Update compares its waypoint index with the square it was thrown to. Start must run
 * first, since it clears what the last game left in the engine's kept state and finds the scene's
 * objects again by name. Each frame tests arrivals before wins, and ThrowSettled tells the die
 * when the next roll may begin.
 */
#include "snakeladder/GameControl.h"

#include <spdlog/spdlog.h>

#include "app_state/GS.h"
#include "engine/Engine.h"
#include "engine/ui/Text.h"
#include "ids/SoundId.h"
#include "snakeladder/BoardRules.h"
#include "snakeladder/Dice.h"
#include "snakeladder/FollowThePath.h"

namespace {

const char* const kWinnerTextName = "WhoWinsText";
const char* const kMoveTextNames[] = {"P1Move", "P2Move", "P3Move", "P4Move"};
const char* const kTokenNames[] = {"Player1", "Player2", "Player3", "Player4"};
// The arrival test runs in this order; the win test from player 1 up.
constexpr int kArrivalOrder[] = {2, 1, 3, 4};

}  // namespace

// An unknown player gets a shared dummy, emptied on each such call so that nothing written through
// it earlier can come back. TokenObject and StartWaypoint do the same.
engine::Ref<engine::Object>& GameControl::MoveText(int player) {
    static engine::Ref<engine::Object> none;
    switch (player) {
        case 1:
            return player1MoveText();
        case 2:
            return player2MoveText();
        case 3:
            return player3MoveText();
        case 4:
            return player4MoveText();
        default:
            return none = {};
    }
}

engine::Ref<engine::Object>& GameControl::TokenObject(int player) {
    static engine::Ref<engine::Object> none;
    switch (player) {
        case 1:
            return player1();
        case 2:
            return player2();
        case 3:
            return player3();
        case 4:
            return player4();
        default:
            return none = {};
    }
}

int& GameControl::StartWaypoint(int player) {
    static int none = 0;
    switch (player) {
        case 1:
            return player1StartWaypoint();
        case 2:
            return player2StartWaypoint();
        case 3:
            return player3StartWaypoint();
        case 4:
            return player4StartWaypoint();
        default:
            return none = 0;
    }
}

FollowThePath* GameControl::Token(int player) {
    engine::Object* o = TokenObject(player).Get();
    return o ? o->GetComponent<FollowThePath>() : nullptr;
}

bool GameControl::AnyTokenWalking() {
    for (int p = snakeladder::kMinPlayers; p <= snakeladder::kMaxPlayers; ++p)
        if (FollowThePath* t = Token(p); t && t->moveAllowed && !t->Finished()) return true;
    return false;
}

// The order matters: after a win the winner's token stays Finished for good, so gameOver has to
// answer before the loop, which would otherwise report the throw as unsettled forever. Tokens
// without waypoints are skipped because Finished() is true for an empty path (0 >= 0).
bool GameControl::ThrowSettled() {
    if (AnyTokenWalking()) return false;
    if (gameOver()) return true;
    for (int p = snakeladder::kMinPlayers; p <= snakeladder::kMaxPlayers; ++p)
        if (FollowThePath* t = Token(p); t && !t->waypoints.empty() && t->Finished()) return false;
    return true;
}

// Uses the same fallback as Start, so the answer also holds before Start has corrected an
// unplayable count: with 0 stored, seat 2 counts as a computer's and seat 3 does not.
bool GameControl::IsComputerSeat(int player) {
    const int players =
        snakeladder::IsPlayableCount(nofPlayers()) ? nofPlayers() : snakeladder::kFallbackPlayers;
    return vsComputer() && player > 1 && player <= players;
}

// Computers are numbered from seat 2, so with four players seat 3 is "COMPUTER 2".
std::string GameControl::SeatName(int player) {
    if (!vsComputer()) return "PLAYER " + std::to_string(player);
    if (player == 1) return "YOU";
    const int players =
        snakeladder::IsPlayableCount(nofPlayers()) ? nofPlayers() : snakeladder::kFallbackPlayers;
    // One computer is "COMPUTER"; several are numbered among themselves.
    return players > 2 ? "COMPUTER " + std::to_string(player - 1) : std::string("COMPUTER");
}

std::string GameControl::WinnerText(int player) {
    if (!vsComputer()) return "Player " + std::to_string(player) + " Wins";
    if (player == 1) return "You Win";
    // Lowering starts at index 1 to keep the capital; the space and the digit fall outside A to Z
    // and stay as they are.
    std::string name = SeatName(player);  // "COMPUTER 2" -> "Computer 2"
    for (size_t i = 1; i < name.size(); ++i)
        if (name[i] >= 'A' && name[i] <= 'Z') name[i] = static_cast<char>(name[i] - 'A' + 'a');
    return name + " Wins";
}

// Besides starting the walk this frees the die: a roll sequence ends at once while steps is
// anything but -1.
void GameControl::MovePlayer(int playerToMove) {
    if (FollowThePath* t = Token(playerToMove)) t->moveAllowed = true;
    if (Dice::Inst()) Dice::Inst()->steps = -1;
}

// The kept fields still hold the last game's values after a reload; a gameOver left true, for one,
// would make the die refuse every roll.
void GameControl::Start() {
    diceSideThrown() = 0;
    for (int p = 1; p <= snakeladder::kMaxPlayers; ++p) StartWaypoint(p) = 0;
    gameOver() = false;
    winner() = 0;
    // Opened straight from the command line or a stale state: a board without a
    // valid count would never move a token, so play the usual two.
    if (!snakeladder::IsPlayableCount(nofPlayers())) {
        spdlog::warn("Snake & Ladder opened with {} players; playing with {}", nofPlayers(),
                     snakeladder::kFallbackPlayers);
        nofPlayers() = snakeladder::kFallbackPlayers;
    }

    engine::Engine& eng = GetObject().GetEngine();
    whoWinsTextShadow().Reset(eng.Find(kWinnerTextName));
    for (int p = 1; p <= snakeladder::kMaxPlayers; ++p) {
        MoveText(p).Reset(eng.Find(kMoveTextNames[p - 1]));
        TokenObject(p).Reset(eng.Find(kTokenNames[p - 1]));
        if (FollowThePath* t = Token(p)) t->moveAllowed = false;
        if (!TokenObject(p)) spdlog::warn("the board has no token named {}", kTokenNames[p - 1]);
    }
    if (engine::Object* w = whoWinsTextShadow().Get()) w->SetActive(false);
    if (engine::Object* m = player1MoveText().Get()) m->SetActive(true);
    if (engine::Object* m = player2MoveText().Get()) m->SetActive(false);
    m_celebrated = false;
}

void GameControl::ShowTurn(int whosTurn) {
    if (whosTurn < 1 || whosTurn > snakeladder::kMaxPlayers) return;
    for (int p = 1; p <= snakeladder::kMaxPlayers; ++p)
        if (engine::Object* m = MoveText(p).Get()) m->SetActive(p == whosTurn);
}

// A token's waypointIndex is the one it walks to next, so it stands on waypointIndex - 1 and has
// arrived once the index exceeds the landing square. From 0 a throw of 3 gives landing 3, reached
// when the index becomes 4. A resting token fails the test, as its start plus a throw of at least
// 1 is no less than its index.
void GameControl::TestArrival(int player) {
    FollowThePath* t = Token(player);
    if (!t) return;
    int& start = StartWaypoint(player);
    const int landing = start + diceSideThrown();
    // A throw past the finish never passes here: with 101 waypoints, 98 + 5 = 103 stays above the
    // highest index, 101. That walk ends through Finished() and is picked up by TestWin.
    if (!(landing < t->waypointIndex)) return;
    const int destination = snakeladder::JumpDestination(landing);
    if (destination != landing && destination >= 0 && destination < static_cast<int>(t->waypoints.size())) {
        // A snake or ladder: the token is put on its other end at once.
        t->GetObject().SetPosition(t->waypoints[static_cast<size_t>(destination)]->Position());
        // The index points one past the square stood on, as after a walk: the ladder from 3 to 24
        // sets it to 25, and the start recorded below becomes 24.
        t->waypointIndex = destination + 1;
        MovePlayer(player);
    }
    // Must follow the jump, because MovePlayer has just switched walking on and the token would
    // walk on from the new square.
    t->moveAllowed = false;
    start = t->waypointIndex - 1;
}

void GameControl::TestWin(int player) {
    FollowThePath* t = Token(player);
    if (!t || t->waypoints.empty() || !t->Finished()) return;
    if (engine::Object* w = whoWinsTextShadow().Get()) {
        w->SetActive(true);
        if (auto* text = w->GetComponent<engine::Text>()) text->text = WinnerText(player);
    }
    gameOver() = true;
    // The winning token stays Finished, so this method gets here again every frame; the flag keeps
    // the sound, the particles and the log line to one time.
    if (!m_celebrated) {
        m_celebrated = true;
        winner() = player;
        spdlog::info("Snake & Ladder: player {} wins after {:.1f} s", player, engine::GameTime().time);
        if (GS::Inst()) GS::Inst()->PlaySFX(SoundId::MatchWon);
        if (winParticles) winParticles->Play();
    }
}

void GameControl::Update() {
    // Once won, the indicator stays on the winner: the die has passed the turn
    // on already, but nobody throws again.
    ShowTurn(winner() != 0 ? winner() : Dice::whosTurn());
    // Arrivals go first so that a token landing exactly on the finish is stopped and recorded
    // before TestWin declares it the winner in the same frame.
    for (int p : kArrivalOrder) TestArrival(p);
    for (int p = 1; p <= snakeladder::kMaxPlayers; ++p) TestWin(p);
}
