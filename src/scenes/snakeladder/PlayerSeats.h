#pragma once
// Scene decoration of the board: the seats and tokens of players who are not
// in this game are shown empty, so two players see two tokens, and each seat
// is named for who sits there (a player, you, or the computer).
#include <array>

#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/ui/Text.h"

namespace scenes::snakeladder {

class PlayerSeats : public engine::Component {
public:
    std::array<engine::Object*, 4> seatInUse{};  // name, token picture, indicator slot
    std::array<engine::Object*, 4> seatEmpty{};  // the "empty seat" face
    std::array<engine::Object*, 4> tokenPicture{};
    std::array<engine::Text*, 4> seatName{};  // "PLAYER 2", or "YOU" and "COMPUTER" against the computer
    void Start() override;
};

}  // namespace scenes::snakeladder
