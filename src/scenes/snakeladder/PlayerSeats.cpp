/*
 * Reads the player count once, at start, and gives each of the four seats its occupied or its
 * empty face, with the token shown to match.
 */
#include "scenes/snakeladder/PlayerSeats.h"

#include "snakeladder/BoardRules.h"
#include "snakeladder/GameControl.h"

namespace scenes::snakeladder {

void PlayerSeats::Start() {
    // The board plays a count outside 1..4 as two; the seats follow the same rule.
    const int players = ::snakeladder::IsPlayableCount(GameControl::nofPlayers())
                            ? GameControl::nofPlayers()
                            : ::snakeladder::kFallbackPlayers;
    // Seats count from 0 here and players from 1: with two players, i = 0 and 1 are in use, 2 and
    // 3 empty. Unset pointers are skipped.
    for (int i = 0; i < 4; ++i) {
        const bool inGame = i < players;
        if (seatInUse[static_cast<size_t>(i)]) seatInUse[static_cast<size_t>(i)]->SetActive(inGame);
        if (seatEmpty[static_cast<size_t>(i)]) seatEmpty[static_cast<size_t>(i)]->SetActive(!inGame);
        if (tokenPicture[static_cast<size_t>(i)]) tokenPicture[static_cast<size_t>(i)]->SetActive(inGame);
        if (seatName[static_cast<size_t>(i)])
            seatName[static_cast<size_t>(i)]->text = GameControl::SeatName(i + 1);
    }
}

}  // namespace scenes::snakeladder
