/*
 * Lays out one tile per entry of a fixed table, each with a store button, a name, a built-in
 * picture, a spinner and an icon loader. Building loads nothing from the network: it only records
 * the loaders and their addresses in two lists matched by index. Start later walks both lists and
 * gives each loader its address, or an empty string when there is no network.
 */
#include "scenes/shell/MoreGamesRow.h"

#include <algorithm>

#include "scenes/SceneKit.h"
#include "services/NetworkCheck.h"
#include "shell/IMGLoader.h"
#include "shell/MoreGameRend.h"

namespace scenes {

// Read while a row is built and joined to the file name as it stands, so a new value has to be set
// before BuildMoreGamesRow runs; rows already built keep their old addresses.
std::string moreGamesIconBase = "https://games.example.org/icons/";

namespace {

constexpr engine::Vector2 kTileSize{280, 340};
constexpr float kTileSpacing = 320;
constexpr engine::Vector2 kIconSize{180, 180};
// A downloaded icon is kept at the pixels the icon takes at two pixels a
// canvas unit, past the sharpest a window shows it: a larger download is scaled down.
constexpr float kIconPixelsPerUnit = 2;
constexpr float kIconY = 52;
constexpr engine::Vector2 kSpinnerSize{44, 44};
constexpr engine::Vector2 kSpinnerOffset{70, -70};  // the icon's lower right corner
constexpr float kSpinnerAlpha = 0.75f;
constexpr float kNameY = -98;
constexpr float kNameFontSize = 42;  // 11.2 px at 360x640 on the dashboard, whose row is at 0.8
constexpr float kTitleY = 214;
constexpr float kTitleFontSize = 48;
const engine::Color kNameColor{0.35f, 0.19f, 0.07f, 1};
const engine::Color kTitleColor{1, 0.95f, 0.8f, 1};

}  // namespace

// The table is made on the first call and the same one is returned from then on, so references to
// its entries stay valid while a row is built.
const std::vector<MoreGameTile>& MoreGameTiles() {
    static const std::vector<MoreGameTile> tiles = {
        {"Marble Drop", "market://details?id=org.example.marbledrop", "https://apps.example.org/marble-drop",
         "ui/more_games/marble_drop.svg", "marble_drop.png"},
        {"Word Orchard", "market://details?id=org.example.wordorchard",
         "https://apps.example.org/word-orchard", "ui/more_games/word_orchard.svg", "word_orchard.png"},
        {"Night Sudoku", "market://details?id=org.example.nightsudoku",
         "https://apps.example.org/night-sudoku", "ui/more_games/night_sudoku.svg", "night_sudoku.png"},
    };
    return tiles;
}

void MoreGamesRow::Start() {
    // Asked once for the whole row, so all the icons take the same path even if the network
    // changes meanwhile.
    const bool online = NetworkCheck::IsInternetConnection();
    // A null loader is skipped. A loader with no address at its index gets the empty string, the
    // same as when offline, so lists of unequal length do not read past the end.
    for (size_t i = 0; i < loaders.size(); ++i)
        if (loaders[i]) loaders[i]->LoadIMG(online && i < iconURLs.size() ? iconURLs[i] : std::string());
}

engine::Object* BuildMoreGamesRow(engine::Object* parent, engine::Vector2 pos) {
    engine::Object* root = MakeObject(parent, "MoreGames", pos);
    auto* row = root->AddComponent<MoreGamesRow>();
    engine::Text* title =
        MakeText(root, "Title", "MORE GAMES", kTitleFontSize, {900, 70}, {0, kTitleY}, kTitleColor);
    title->bold = true;

    const auto& tiles = MoreGameTiles();
    // Centres the row for any number of tiles: three start at -320 * 2 / 2 = -320 and stand at
    // -320, 0 and 320; two would stand at -160 and 160.
    const float firstX = -kTileSpacing * (static_cast<float>(tiles.size()) - 1) / 2;
    for (size_t i = 0; i < tiles.size(); ++i) {
        const MoreGameTile& t = tiles[i];
        engine::Vector2 at{firstX + kTileSpacing * static_cast<float>(i), 0};
        engine::Image* frame =
            MakeImage(root, "Tile " + t.name, "ui/more_games/tile_frame.svg", kTileSize, at);
        frame->raycastTarget = true;
        engine::Object* tile = &frame->GetObject();
        auto* rend = tile->AddComponent<MoreGameRend>();
        // The handler holds a plain pointer, which relies on the button and `rend` being
        // components of the same tile object. Moving either to another object would call for a
        // checked Ref.
        tile->AddComponent<engine::Button>()->onClick = [rend] { rend->onOpen(); };
        rend->app_name = t.name;
        rend->Anroid_URL = t.link;
        rend->Ios_URL = t.iosLink;
        rend->NameText =
            MakeText(tile, "Name", "", kNameFontSize, {kTileSize.x - 30, 100}, {0, kNameY}, kNameColor);
        rend->NameText->bold = true;
        rend->NameText->wrap = true;  // a name of two words takes two lines rather than a smaller size
        rend->NameText->bestFit = true;

        engine::Image* icon = MakeImage(tile, "Icon", t.picture, kIconSize, {0, kIconY});
        engine::Image* spinner = MakeImage(&icon->GetObject(), "Spinner", "ui/more_games/spinner.svg",
                                           kSpinnerSize, kSpinnerOffset);
        spinner->color.a = kSpinnerAlpha;
        auto* loader = tile->AddComponent<IMGLoader>();
        loader->icon = icon;
        loader->preloader = spinner;
        // The longer side of the icon sets the limit: 180 units at 2 pixels each gives 360 pixels.
        loader->maxPictureSide = static_cast<int>(std::max(kIconSize.x, kIconSize.y) * kIconPixelsPerUnit);
        // The two lists grow together, one entry each per tile, because Start pairs them by index.
        row->loaders.push_back(loader);
        row->iconURLs.push_back(moreGamesIconBase + t.iconFile);
    }
    return root;
}

}  // namespace scenes
