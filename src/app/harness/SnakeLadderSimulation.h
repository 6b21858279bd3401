#pragma once
// Whole Snake & Ladder games, headless and as fast as the machine allows: the
// die is tapped through the real event system, and after every throw the
// board's invariants are checked against the rules written out here again
// (where a token may stand, who moves, where the move ends, who throws next).
// The first broken invariant ends the run with its name.
#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

namespace app {

struct SnakeLadderOptions {
    int games = 1;
    int players = 2;  // 1..4
    uint64_t seed = 1;
    int maxThrows = 1000;         // per game, all players together
    double maxThrowSeconds = 30;  // simulated seconds from a tap to the token at rest
    bool tapWhileBusy = true;     // also tap during rolls and walks, which must be refused
    bool keepGoing = false;       // play every game even after a broken invariant, and count them all
    int firstGame = 1;            // the first game's index: one of a long run replays alone
};

struct SnakeLadderResult {
    int game = 0;
    int winner = 0;            // 1..players; 0 when the game did not finish
    std::vector<int> throws;   // by player, extra throws on a six included
    std::vector<int> ladders;  // by player: ladders climbed
    std::vector<int> snakes;   // by player: snakes slid down
    int refusedTaps = 0;       // taps during a roll or walk, all refused
    double simSeconds = 0;
    double wallMs = 0;
    std::string broken;  // the first invariant broken, empty when all held
};

// Plays one game; the result says which invariant broke, if any.
SnakeLadderResult PlaySnakeLadderGame(const SnakeLadderOptions& options, int gameIndex);
// Plays every game, one JSON line each and a summary line (with the exact
// expectation of the board's chain beside the measured throws); 1 when an
// invariant broke (after naming it on stderr), else 0.
int RunSnakeLadderSimulation(const SnakeLadderOptions& options, std::ostream& out);

}  // namespace app
