#pragma once
// The Snake & Ladder home scene "DashboardSnakeLadder": the four player-count
// buttons, the mode pop-up that starts a game, the way back to the main
// dashboard and its busy overlay.
namespace engine {
class Engine;
}

namespace scenes {
void BuildDashboardSnakeLadder(engine::Engine& eng);
}
