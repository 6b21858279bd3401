#include "app_state/MatchSetup.h"

#include "engine/Engine.h"

void SelectTableAvatars(GS& gs) {
    gs.TableAvatar = {nullptr, nullptr};
    const int drawable = static_cast<int>(gs.Avatars.size()) - 1;
    if (drawable < 1) return;
    gs.TableAvatar[0] = gs.Avatars[static_cast<size_t>(engine::Rng().Range(0, drawable))];
    // With fewer than two distinct drawable avatars this could never end: give up after a while.
    for (int tries = 0; tries < 256; ++tries) {
        gs.TableAvatar[1] = gs.Avatars[static_cast<size_t>(engine::Rng().Range(0, drawable))];
        if (gs.TableAvatar[1] != gs.TableAvatar[0]) break;
    }
}

void NameSeats(GS& gs, bool vsComputer) {
    gs.player1Name = gs.isDemo ? kWatchBottomName : kPlayer1Name;
    gs.player2Name = gs.isDemo ? kWatchTopName : vsComputer ? kComputerName : kOpponentName;
}

void PrepareMatch(GS& gs, GameMode mode, bool vsComputer) {
    gs.Mode = mode;
    NameSeats(gs, vsComputer);
    SelectTableAvatars(gs);
    gs.isComputer = vsComputer;
}
