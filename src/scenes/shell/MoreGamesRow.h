#pragma once
// The "more games" row: two or three tiles for the maker's other games, each
// with its name, its store link and an icon downloaded from the maker's site.
// A built-in picture of the same game shows until a download succeeds, so the
// row looks finished offline too; the spinner is small and sits in the icon's
// corner. The dashboard places the row with BuildMoreGamesRow.
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"

class IMGLoader;

namespace scenes {

struct MoreGameTile {
    std::string name;
    std::string link;      // store link, opened on a tap
    std::string iosLink;   // the same game's link for a phone build
    std::string picture;   // built-in picture under assets/
    std::string iconFile;  // file name under the icon base address
};

// The games the row advertises.
const std::vector<MoreGameTile>& MoreGameTiles();

// Where the icons are downloaded from ("/"-terminated); --web-base changes it.
extern std::string moreGamesIconBase;

// Starts the icons' downloads once the row is live; with no network reported
// it hides the spinners and keeps the built-in pictures.
class MoreGamesRow : public engine::Component {
public:
    std::vector<IMGLoader*> loaders;
    std::vector<std::string> iconURLs;  // one per loader

    void Start() override;
};

// Builds the row under `parent`, centred at `pos`, about 960 canvas units wide
// and 440 tall (title included).
engine::Object* BuildMoreGamesRow(engine::Object* parent, engine::Vector2 pos);

}  // namespace scenes
