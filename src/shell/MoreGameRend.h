#pragma once
// A tile that advertises another of the maker's games: its name on the tile,
// and a tap opens the game's store link.
#include <string>

#include "platform/Component.h"
#include "platform/ui/Text.h"

class MoreGameRend : public engine::Component {
public:
    // --- Scene data ---------------------------------------------------------
    std::string app_name;
    std::string Anroid_URL;  // opened when the tile is tapped
    std::string Ios_URL;     // kept with the tile for a phone build; the desktop opens Anroid_URL
    engine::Text* NameText = nullptr;

    void Start() override;
    void onOpen();
};
