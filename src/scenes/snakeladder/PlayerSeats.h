#pragma once
// Scene decoration of the board: the seats and tokens of players who are not
// in this game are shown empty, so two players see two tokens.
#include <array>

#include "engine/Component.h"
#include "engine/Object.h"

namespace scenes::snakeladder {

class PlayerSeats : public engine::Component {
public:
    std::array<engine::Object*, 4> seatInUse{};  // name, token picture, indicator slot
    std::array<engine::Object*, 4> seatEmpty{};  // the "empty seat" face
    std::array<engine::Object*, 4> tokenPicture{};
    void Start() override;
};

}  // namespace scenes::snakeladder
