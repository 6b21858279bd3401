#pragma once
// What there is to choose from and to play: the pictures of every skin and
// avatar, and the game's sound clips. Filled in once by the global state's
// scene builder and only read after; the session's choices index into it.
#include <vector>

#include "backends/audio/Audio.h"
#include "engine/ui/Sprite.h"

struct SkinCatalogue {
    engine::SpritePtr gameIcon;
    engine::SpritePtr defaultPic;                       // nothing reads it yet
    std::vector<engine::AudioClipPtr> _Clips;           // menu and striker sounds by id
    std::vector<engine::AudioClipPtr> _BoaderHitClips;  // 0 striker hit the border, 1 a piece did
    std::vector<engine::AudioClipPtr> _TokanClips;      // 0 piece contact, 1 piece dropped
    std::vector<engine::SpritePtr> Avatars;
    std::vector<engine::SpritePtr> Strikers;
    std::vector<engine::SpritePtr> Tokans;
    // A piece skin is a set: Tokans[i] paints the light pieces, TokanDarks[i]
    // the dark ones and TokanQueens[i] the queen (each list as long as Tokans).
    std::vector<engine::SpritePtr> TokanDarks;
    std::vector<engine::SpritePtr> TokanQueens;
    std::vector<engine::SpritePtr> Boards;
};
