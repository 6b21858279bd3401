#pragma once
// The board as a Markov chain: 101 states (the start, waypoint 0, and the
// squares 1..100), a fair six-sided die, a move past the finish ending on it,
// and the snakes and ladders of BoardRules applied where a move ends. From it
// the exact law of the number of throws one token needs to finish, which the
// harness's measured games are compared with.
#include <vector>

namespace snakeladder {

struct ThrowsToFinish {
    double mean = 0;
    double variance = 0;
    int median = 0;  // the smallest n with P(throws <= n) >= 1/2
    // probability[n]: the token finishes with exactly its n-th throw, for n up
    // to where the mass left over falls below 1e-12.
    std::vector<double> probability;
};

// Where a token on `from` ends after throwing `result`, under the board's rules.
int MoveEnd(int from, int result);

// The law of the throws a token starting on `start` needs to reach the finish.
// The mean is solved exactly from the chain's linear equations; the median
// and variance come from the distribution, stepped throw by throw.
ThrowsToFinish SolveThrowsToFinish(int start = 0);

// A whole game of `players` tokens (1..4) from the start, turn by turn as the
// die passes it (a six throws again): the chance that each player wins, and
// the mean number of throws the winner needed. The tokens never meet, so each
// finishes after its own number of turns, independently of the others; the
// winner is the first to finish, the earlier seat first within a round.
struct WinnerLaw {
    std::vector<double> winShare;  // by player, player 1 first
    double winnerThrowsMean = 0;
};
WinnerLaw SolveWinner(int players);

}  // namespace snakeladder
