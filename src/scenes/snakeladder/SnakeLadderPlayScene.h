#pragma once
// The Snake & Ladder board scene "SnakeLadderPlayUI": the board with its
// snakes and ladders, four tokens on their waypoint paths, the four players'
// seats with their turn indicators, the die, the winner banner and the menu.
namespace engine {
class Engine;
}

namespace scenes {
void BuildSnakeLadderPlay(engine::Engine& eng);
}
