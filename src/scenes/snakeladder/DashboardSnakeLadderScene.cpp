/*
 * Builds the home scene in one pass: a decorative board first, then the player-count buttons, the
 * mode pop-up and the busy overlay. Taps and Esc both end in one ButtonControl, which takes the
 * player count through oneP() to fourP() and the other commands as strings through
 * onDashboardButtonClick(). It is added before the buttons so that their callbacks can capture it,
 * and its pop-up and overlay fields are filled in later, once those objects exist. The overlay is
 * made last so that it lies above the rest.
 */
#include "scenes/snakeladder/DashboardSnakeLadderScene.h"

#include <string>

#include "backends/audio/Audio.h"
#include "engine/Engine.h"
#include "engine/ui/BackHandler.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/ParticleBurst.h"
#include "engine/ui/Text.h"
#include "scenes/SceneKit.h"
#include "scenes/snakeladder/SnakeLadderKit.h"
#include "snakeladder/ButtonControl.h"

namespace scenes {

namespace {

using engine::Color;
using engine::Object;
using engine::Vector2;
using namespace scenes::snakeladder;

constexpr float kPreviewSize = 600;
constexpr float kPreviewAngle = -5;  // degrees: the board lies a little askew on the table

}  // namespace

void BuildDashboardSnakeLadder(engine::Engine& eng) {
    Object* canvas = MakeCameraAndCanvas(eng);
    MakeBackground(canvas);
    MakeImage(canvas, "Title", "snakeladder/title.svg", {900, 260}, {0, 690});

    // A board lying on the table with a few tokens on it.
    Object* preview = MakeObject(canvas, "Preview", {0, 240});
    // Made before the board so that it lies beneath it: 610 units to the board's 600, shifted 14
    // right and 18 down, and turned by the same angle to keep the edges parallel.
    engine::Image* shadow = MakeRect(preview, "Shadow", Color::Hex(0x000000, 0.35f),
                                     {kPreviewSize + 10, kPreviewSize + 10}, {14, -18});
    shadow->GetObject().SetLocalAngle(kPreviewAngle);
    engine::Image* art = MakeImage(preview, "Board", "snakeladder/board.svg", {kPreviewSize, kPreviewSize});
    Object* boardArt = &art->GetObject();
    boardArt->SetLocalAngle(kPreviewAngle);
    // Board units to preview units: 600 / 1000 = 0.6. Square 23 is centred at (-240, -240); red's
    // offset makes that (-260, -223), and scaling gives (-156, -133.8).
    const float toPreview = kPreviewSize / kBoardSize;
    const struct {
        const char* colour;
        int square;
        int player;
    } pieces[] = {{"red", 23, 1}, {"blue", 47, 2}, {"green", 64, 3}, {"yellow", 9, 4}};
    // The tokens are children of the turned board picture, so positions worked out for an upright
    // board tilt along with it.
    for (const auto& p : pieces)
        MakeImage(boardArt, std::string("Token_") + p.colour,
                  std::string("snakeladder/token_") + p.colour + ".svg", {40, 40},
                  (SquareCentre(p.square) + TokenOffset(p.player)) * toPreview);
    MakeImage(preview, "Die", "snakeladder/die_5.svg", {150, 150}, {250, -270})
        ->GetObject()
        .SetLocalAngle(14);

    Object* menuRoot = MakeObject(canvas, "Menu");
    auto* menu = menuRoot->AddComponent<ButtonControl>();
    engine::Ref<ButtonControl> menuRef(menu);
    // The four count buttons share this callback and are told apart by the string they pass; other
    // strings do nothing. Once the component is gone the Ref gives null and the tap is dropped.
    auto onCount = [menuRef](const std::string& count) {
        ButtonControl* m = menuRef.Get();
        if (!m) return;
        if (count == "1") m->oneP();
        if (count == "2") m->twoP();
        if (count == "3") m->threeP();
        if (count == "4") m->fourP();
    };
    auto onDashboard = [menuRef](const std::string& str) {
        if (ButtonControl* m = menuRef.Get()) m->onDashboardButtonClick(str);
    };
    // Esc on the home goes back to the main dashboard, once.
    menuRoot->AddComponent<engine::BackHandler>()->onBack = [menuRef] {
        ButtonControl* m = menuRef.Get();
        // A Preloader scaled above zero means the way back has already begun, so another Esc is
        // ignored.
        if (m && !(m->Preloader && m->Preloader->LocalScale().x > 0))
            m->onDashboardButtonClick("closeSnakeLadder");
    };

    engine::Text* ask =
        MakeText(canvas, "HowMany", "HOW MANY PLAYERS?", 52, {800, 80}, {0, -150}, Color::Hex(0xffe0a0));
    ask->bold = true;
    const struct {
        const char* name;
        const char* asset;
        const char* count;
        const char* label;
        Vector2 at;
    } counts[] = {
        {"oneP", "ui/button_green.svg", "1", "1 PLAYER", {-235, -290}},
        {"twoP", "ui/button_blue.svg", "2", "2 PLAYERS", {235, -290}},
        {"threeP", "ui/button_blue.svg", "3", "3 PLAYERS", {-235, -440}},
        {"fourP", "ui/button_green.svg", "4", "4 PLAYERS", {235, -440}},
    };
    for (const auto& c : counts)
        MakeButton(canvas, c.name, c.asset, {420, 136}, c.at, onCount, c.count, c.label);
    MakeButton(canvas, "BackButton", "ui/icon_back.svg", {110, 110}, {-470, 860}, onDashboard,
               "closeSnakeLadder");
    engine::Text* note = MakeText(canvas, "Note", "Climb the ladders, dodge the snakes. A six throws again!",
                                  36, {900, 100}, {0, -620}, Color::Hex(0xffe0a0, 0.75f));
    note->wrap = true;
    note->bestFit = true;

    // --- The mode pop-up ----------------------------------------------------------
    Object* popup = MakeObject(canvas, "ModePopup");
    engine::Image* dim = MakeRect(popup, "Dim", Color::Hex(0x000000, 0.6f), {kCanvasWidth, kCanvasHeight});
    // Catches presses that miss the pop-up's own buttons, which would otherwise reach the count
    // buttons beneath.
    dim->raycastTarget = true;
    Object* slide = MakeObject(popup, "ModeBgPop");
    engine::Image* card = MakeImage(slide, "Panel", "ui/popup_panel.svg", {860, 1050});
    // Scales the panel picture alone, to 688 by 735; the texts and buttons are its siblings under
    // slide and keep their proportions. The heading's height repeats the 0.7 (442 * 0.7 = 309.4),
    // so the two must change together.
    card->GetObject().SetLocalScale({0.8f, 0.7f, 1});
    engine::Text* heading = MakeText(slide, "Title", "PLAY", 54, {560, 90}, {0, 442 * 0.7f});
    heading->bold = true;
    engine::Text* who =
        MakeText(slide, "Question", "Ready to roll?", 48, {600, 80}, {0, 160}, Color::Hex(0x4a2a10));
    who->bold = true;
    MakeButton(slide, "computer", "ui/button_green.svg", {420, 120}, {0, 20}, onDashboard, "computer",
               "COMPUTER");
    MakeButton(slide, "local", "ui/button_blue.svg", {420, 120}, {0, -120}, onDashboard, "local", "LOCAL");
    MakeButton(slide, "close", "ui/button_red.svg", {300, 100}, {0, -260}, onDashboard, "close", "CLOSE");
    menu->ModePopup = popup;
    popup->AddComponent<engine::BackHandler>()->onBack = [onDashboard] { onDashboard("close"); };
    menu->ModeBgPop = slide;
    menu->_popupSFX = popup->AddComponent<engine::SoundSource>();

    // --- The busy overlay, shown on the way back to the main dashboard ----------------
    Object* overlay = MakeObject(canvas, "Preloader");
    engine::Image* shade =
        MakeRect(overlay, "Shade", Color::Hex(0x0a0604, 0.85f), {kCanvasWidth, kCanvasHeight});
    shade->raycastTarget = true;  // nothing underneath takes a tap while it shows
    engine::Image* ring = MakeImage(overlay, "Spinner", "snakeladder/spinner.svg", {160, 160}, {0, 60});
    ring->GetObject().AddComponent<Spin>();
    MakeText(overlay, "Loading", "LOADING", 44, {400, 70}, {0, -80}, Color::Hex(0xffe0a0))->bold = true;
    // Hidden by a zero scale and not by SetActive: the Esc handler above reads this scale to tell
    // whether the overlay is up, so whatever shows it must raise x above zero.
    overlay->SetLocalScale({0, 0, 1});
    menu->Preloader = overlay;
}

}  // namespace scenes
