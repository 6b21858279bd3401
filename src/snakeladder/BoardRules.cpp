/*
 * Looks landings up in the ladder and snake tables and works out the turn order, holding no state
 * of its own.
 */
#include "snakeladder/BoardRules.h"

namespace snakeladder {

int JumpDestination(int landing) {
    for (const Jump& j : kLadders)
        if (j.from == landing) return j.to;
    for (const Jump& j : kSnakes)
        if (j.from == landing) return j.to;
    return landing;
}

bool IsLadder(int landing) {
    for (const Jump& j : kLadders)
        if (j.from == landing) return true;
    return false;
}

bool IsSnake(int landing) {
    for (const Jump& j : kSnakes)
        if (j.from == landing) return true;
    return false;
}

bool IsPlayableCount(int players) {
    return players >= kMinPlayers && players <= kMaxPlayers;
}

TurnOutcome PassTurn(int players, int current, int result) {
    if (!IsPlayableCount(players) || current < 1 || current > players) return {0, current};
    // Tested before the six: a lone player moves and throws again whatever the result.
    if (players == 1) return {1, 1};
    if (result == kExtraThrowResult) return {current, current};
    // With four players, 2 passes to 3, and 4 wraps to 4 % 4 + 1 = 1.
    return {current, current % players + 1};
}

}  // namespace snakeladder
