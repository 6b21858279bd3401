#pragma once
// Every scene of the game is registered here by name.
namespace scenes {
void RegisterAll();
}
