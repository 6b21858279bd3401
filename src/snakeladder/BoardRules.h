#pragma once
// The rules of the Snake & Ladder board as pure functions: where a move that
// ends on a square continues (the snakes and ladders), and who moves and who
// throws next after a result. GameControl and Dice apply them; the tests and
// the harness check them as tables of cases.
#include <array>

namespace snakeladder {

// Waypoint 0 is the start beside square 1; waypoint n is square n; the last
// waypoint, kFinish, is the finish.
constexpr int kFinish = 100;
constexpr int kDieFaces = 6;
constexpr int kExtraThrowResult = 6;  // a six gives the same player another throw
constexpr int kMinPlayers = 1;
constexpr int kMaxPlayers = 4;
constexpr int kFallbackPlayers = 2;  // a count outside 1..4 plays as two

struct Jump {
    int from;
    int to;
};

// Ladders climb, snakes slide; no destination is also a landing square, so
// jumps never chain.
constexpr std::array<Jump, 7> kLadders{{{3, 24}, {12, 45}, {32, 48}, {41, 62}, {49, 68}, {61, 80}, {73, 91}}};
constexpr std::array<Jump, 4> kSnakes{{{39, 2}, {86, 36}, {88, 52}, {97, 40}}};

// The waypoint a move that ends on `landing` continues at; `landing` itself
// when no snake or ladder starts there.
int JumpDestination(int landing);
bool IsLadder(int landing);
bool IsSnake(int landing);

struct TurnOutcome {
    int mover;  // the player whose token walks this result, 0 for nobody
    int next;   // whose throw comes next
};

// After `result` was thrown by `current` with `players` playing: a six keeps
// the turn, any other result passes it on in 1, 2, ..., players, 1. A player
// count outside 1..4, or a current player outside 1..players, moves nobody and
// leaves the turn where it was.
TurnOutcome PassTurn(int players, int current, int result);

// A player count the board can play: 1..4 as given, anything else two.
bool IsPlayableCount(int players);

}  // namespace snakeladder
