#pragma once
// A tile that advertises another of the maker's games: its name on the tile,
// and a tap opens the game's store page.
#include <string>

#include "backends/os/AppServices.h"
#include "engine/Component.h"
#include "engine/ui/Text.h"

class MoreGameRend : public engine::Component {
public:
    // --- Scene data ---------------------------------------------------------
    std::string app_name;
    std::string Anroid_URL;  // the store app's link, "market://details?id=…"
    std::string Ios_URL;     // kept with the tile's data; no tap opens it
    engine::Text* NameText = nullptr;

    void Start() override;
    // Opens Link(); when it cannot be opened the player is told in a toast.
    void onOpen();
    // What a tap opens on the device the game runs on.
    std::string Link() const;

    // A phone, either kind, opens the store app's link (Anroid_URL) as it is.
    // The desktop has no store app: it opens the game's page on the store's
    // web site, the store page prefix followed by the market link's id. A
    // market link that names no usable id is kept as it is, and the link
    // check refuses it.
    static std::string LinkFor(engine::PlatformKind platform, const std::string& androidLink,
                               const std::string& storePagePrefix);
};
