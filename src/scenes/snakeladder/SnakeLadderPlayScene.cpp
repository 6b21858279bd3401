#include "scenes/snakeladder/SnakeLadderPlayScene.h"

#include <string>

#include "app_state/GS.h"
#include "backends/audio/Audio.h"
#include "engine/Engine.h"
#include "engine/ui/BackHandler.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/ParticleBurst.h"
#include "engine/ui/Text.h"
#include "scenes/SceneKit.h"
#include "scenes/snakeladder/PlayerSeats.h"
#include "scenes/snakeladder/SnakeLadderKit.h"
#include "snakeladder/BoardRules.h"
#include "snakeladder/ButtonControl.h"
#include "snakeladder/ComputerRoller.h"
#include "snakeladder/Dice.h"
#include "snakeladder/FollowThePath.h"
#include "snakeladder/GameControl.h"

namespace scenes {

namespace {

using engine::Color;
using engine::Object;
using engine::Vector2;
using namespace scenes::snakeladder;

constexpr int kPlayers = ::snakeladder::kMaxPlayers;
const char* const kTokenColours[kPlayers] = {"red", "blue", "green", "yellow"};
const Color kSeatColours[kPlayers] = {Color::Hex(0xff6b6b), Color::Hex(0x6ec3ff), Color::Hex(0x8ef07a),
                                      Color::Hex(0xfff07a)};
constexpr float kTokenSize = 54;
constexpr Vector2 kWinnerCard{760, 560};
constexpr float kWinnerCardY = -30;
constexpr float kRibbonHeightRatio = 442.0f / 1050.0f;  // the ribbon of ui/popup_panel.svg
constexpr float kTokenSpeed = 3.0f;                     // world units per second: about six squares a second
constexpr float kDieSize = 200;
constexpr float kDieChangeRate = 0.015f;  // below one physics step: a new roll frame every step
constexpr int kDieRollFrames = 64;        // the roll may end after frame 51 and surely ends by 100
constexpr int kDieRollPictures = 8;
constexpr float kSeatRowTop = -470, kSeatRowBottom = -610, kSeatX = 325;
constexpr Vector2 kSeatPanel{400, 112};
const Vector2 kDieAt{0, -540};
const char* const kTapHint = "TAP THE DIE TO ROLL";
const char* const kComputerHint = "THE COMPUTER ROLLS";

// "W" and 7 make "W7" (appending sidesteps a false restrict warning of GCC 12 on "W" + text).
std::string Named(const char* prefix, int n, const char* suffix = "") {
    std::string name(prefix);
    name += std::to_string(n);
    name += suffix;
    return name;
}

// Each token's waypoints: the start pad and the hundred squares, shifted to its corner.
std::vector<Object*> BuildWaypoints(Object* board, int player) {
    Object* path = MakeObject(board, Named("Waypoints", player));
    std::vector<Object*> points;
    // Index n in the list is square n, with the start pad at index 0, so a path has 101 points.
    // For player 1, W1 is the centre (-432, -432) plus (-20, 17), which gives (-452, -415).
    for (int n = 0; n <= kSquares; ++n)
        points.push_back(MakeObject(path, Named("W", n), SquareCentre(n) + TokenOffset(player)));
    return points;
}

struct Seat {
    Object* inUse;
    Object* empty;
    engine::Text* name;
};

Seat BuildSeat(Object* canvas, int player, Vector2 at) {
    Object* seat = MakeObject(canvas, Named("Seat", player), at);
    MakeImage(seat, "Panel", "ui/player_panel.svg", kSeatPanel);
    // The turn indicator: a glow of the panel's own shape in the seat's colour, and an arrow at the token.
    Object* indicator = MakeObject(seat, Named("P", player, "Move"));
    MakeImage(indicator, "Rim", "snakeladder/seat_glow.svg", kSeatPanel)->color = kSeatColours[player - 1];
    engine::Image* arrow = MakeImage(indicator, "Arrow", "snakeladder/turn_arrow.svg", {64, 64}, {-178, 0});
    arrow->GetObject().AddComponent<Pulse>()->amplitude = 0.12f;

    Object* inUse = MakeObject(seat, "InUse");
    MakeImage(inUse, "Token", "snakeladder/token_" + std::string(kTokenColours[player - 1]) + ".svg",
              {70, 70}, {-110, 0});
    engine::Text* name =
        MakeText(inUse, "Name", Named("PLAYER ", player), 40, {264, 60}, {62, 0}, kSeatColours[player - 1]);
    name->bold = true;
    name->bestFit = true;
    name->align = engine::TextAlign::Left;
    engine::Text* empty = MakeText(seat, "Empty", "EMPTY SEAT", 36, {300, 50}, {20, 0}, Color::Hex(0x9a8f80));
    return {inUse, &empty->GetObject(), name};
}

// Returns the root, which covers the dim, the picture and the content together, and writes the
// content holder to *panelOut, which must not be null. Callers put their buttons in that holder.
Object* BuildCard(Object* canvas, const std::string& name, const std::string& title, Vector2 scale,
                  Object** panelOut) {
    Object* root = MakeObject(canvas, name);
    engine::Image* dim = MakeRect(root, "Dim", Color::Hex(0x000000, 0.6f), {kCanvasWidth, kCanvasHeight});
    dim->raycastTarget = true;  // the board under a card takes no taps
    engine::Image* panel = MakeImage(root, "Panel", "ui/popup_panel.svg", {860, 1050});
    // Scales the picture alone. The content holder is a sibling, so its texts and buttons aren't
    // squeezed and are placed in unscaled units. The menu's {0.72, 0.8} gives a panel of 619.2 by
    // 840.
    panel->GetObject().SetLocalScale({scale.x, scale.y, 1});
    *panelOut = MakeObject(root, "Content");
    // The title's height follows the vertical scale to stay at the same place on the picture: 442
    // * 0.8 = 353.6 for the menu.
    engine::Text* heading = MakeText(*panelOut, "Title", title, 54, {560, 90}, {0, 442 * scale.y});
    heading->bold = true;
    return root;
}

}  // namespace

void BuildSnakeLadderPlay(engine::Engine& eng) {
    Object* canvas = MakeCameraAndCanvas(eng);
    MakeBackground(canvas);

    // --- The referee, the board and the tokens --------------------------------
    Object* referee = MakeObject(canvas, "GameControl");
    GameControl* control = referee->AddComponent<GameControl>();

    engine::Image* boardImage =
        MakeImage(canvas, "Board", "snakeladder/board.svg", {kBoardSize, kBoardSize}, {0, kBoardY});
    Object* board = &boardImage->GetObject();
    // The pad's left end holds the four tokens, its right end the label.
    MakeImage(board, "StartPad", "snakeladder/start_pad.svg", {262, 84}, SquareCentre(0) + Vector2{84, 0});

    auto* seats = referee->AddComponent<PlayerSeats>();
    std::vector<std::vector<Object*>> paths;
    for (int p = 1; p <= kPlayers; ++p) paths.push_back(BuildWaypoints(board, p));
    for (int p = 1; p <= kPlayers; ++p) {
        Object* token =
            MakeObject(board, Named("Player", p), paths[static_cast<size_t>(p - 1)][0]->LocalPosition().XY());
        auto* path = token->AddComponent<FollowThePath>();
        path->waypoints = paths[static_cast<size_t>(p - 1)];
        path->moveSpeed = kTokenSpeed;
        engine::Image* pic =
            MakeImage(token, "Picture", "snakeladder/token_" + std::string(kTokenColours[p - 1]) + ".svg",
                      {kTokenSize, kTokenSize});
        seats->tokenPicture[static_cast<size_t>(p - 1)] = &pic->GetObject();
    }

    // --- Seats with their turn indicators ---------------------------------------
    const Vector2 seatAt[kPlayers] = {
        {-kSeatX, kSeatRowTop}, {kSeatX, kSeatRowTop}, {-kSeatX, kSeatRowBottom}, {kSeatX, kSeatRowBottom}};
    for (int p = 1; p <= kPlayers; ++p) {
        Seat s = BuildSeat(canvas, p, seatAt[p - 1]);
        seats->seatInUse[static_cast<size_t>(p - 1)] = s.inUse;
        seats->seatEmpty[static_cast<size_t>(p - 1)] = s.empty;
        seats->seatName[static_cast<size_t>(p - 1)] = s.name;
    }

    // --- The die -------------------------------------------------------------------
    MakeImage(canvas, "DieTray", "snakeladder/die_tray.svg", {kDieSize + 70, kDieSize + 16}, kDieAt);
    engine::Image* dieImage =
        MakeImage(canvas, "Dice", "snakeladder/die_1.svg", {kDieSize, kDieSize}, kDieAt);
    dieImage->raycastTarget = true;
    Object* die = &dieImage->GetObject();
    auto* rattle = die->AddComponent<engine::SoundSource>();
    rattle->clip = DiceRattle();
    Dice* dice = die->AddComponent<Dice>();
    dice->rend = dieImage;
    dice->changeRate = kDieChangeRate;
    for (int f = 1; f <= ::snakeladder::kDieFaces; ++f)
        dice->diceSprites.push_back(engine::LoadSprite(Named("snakeladder/die_", f, ".svg")));
    for (int i = 0; i < kDieRollFrames; ++i)
        dice->diceRollSprites.push_back(
            engine::LoadSprite(Named("snakeladder/die_roll_", i % kDieRollPictures, ".svg")));
    engine::Text* hint =
        MakeText(canvas, "TapHint", kTapHint, 34, {600, 50}, {0, -735}, Color::Hex(0xffe0a0, 0.8f));
    hint->bold = true;
    referee->AddComponent<WhilePlaying>()->Bind(&hint->GetObject());
    referee->AddComponent<TurnHint>()->Bind(hint, kTapHint, kComputerHint);

    // --- Title bar and the menu --------------------------------------------------------
    engine::Text* title =
        MakeText(canvas, "Title", "SNAKE & LADDER", 64, {760, 90}, {-60, 850}, Color::Hex(0xffd66b));
    title->bold = true;
    title->bestFit = true;

    Object* menuRoot = MakeObject(canvas, "Menu");
    auto* menu = menuRoot->AddComponent<ButtonControl>();
    engine::Ref<ButtonControl> menuRef(menu);
    auto onMenu = [menuRef](const std::string& command) {
        ButtonControl* m = menuRef.Get();
        if (!m) return;
        if (command == "play") m->PlayBtn();
        if (command == "reset") m->ResetBtn();
        if (command == "quit") m->QuitBtn();
        if (command == "cancel") m->CancelBtn();
    };

    // The scene's own control opens the panel; drawn before the banner and the panel, whose
    // dim covers it.
    MakeButton(
        canvas, "MenuButton", "snakeladder/icon_menu.svg", {110, 110}, {470, 850},
        [menuRef](const std::string&) {
            ButtonControl* m = menuRef.Get();
            if (!m || !m->menuPanel) return;
            if (GS::Inst()) GS::Inst()->PlaySFX(SoundId::ButtonTap);
            m->menuPanel->SetActive(true);
        },
        "menu");

    // --- The winner banner, and above it the text the referee finds as "WhoWinsText" -----
    // The referee shows and fills the text; the banner behind it follows the text.
    Object* banner = MakeObject(canvas, "WinnerBanner", {0, kBoardY});
    engine::Image* dim = MakeRect(banner, "Dim", Color::Hex(0x000000, 0.45f), {kBoardSize, kBoardSize});
    dim->raycastTarget = true;
    MakeImage(banner, "Card", "ui/popup_panel.svg", kWinnerCard, {0, kWinnerCardY});
    // The ribbon's title, and the trophy above the ribbon rather than over its words.
    engine::Text* ribbon = MakeText(banner, "Ribbon", "WINNER", 54, {460, 80},
                                    {0, kWinnerCardY + kWinnerCard.y * kRibbonHeightRatio});
    ribbon->bold = true;
    ribbon->bestFit = true;
    MakeImage(banner, "Trophy", "ui/trophy.svg", {200, 200}, {0, 380});
    MakeButton(banner, "PlayAgain", "ui/button_green.svg", {300, 100}, {-165, -200}, onMenu, "reset",
               "PLAY AGAIN");
    MakeButton(banner, "Home", "ui/button_blue.svg", {300, 100}, {165, -200}, onMenu, "play", "HOME");
    engine::Text* winText =
        MakeText(canvas, "WhoWinsText", "", 76, {600, 110}, {0, kBoardY - 40}, Color::Hex(0x4a2a10));
    winText->bold = true;
    winText->bestFit = true;
    referee->AddComponent<ShowWith>()->Bind(&winText->GetObject(), banner);
    Object* confetti = MakeObject(canvas, "WinParticles", {0, kBoardY + 200});
    auto* burst = confetti->AddComponent<engine::ParticleBurst>();
    burst->sprite = engine::LoadSprite("ui/confetti.svg");
    burst->colors = {kSeatColours[0], kSeatColours[1], kSeatColours[2], kSeatColours[3],
                     Color::Hex(0xff8be0)};
    burst->count = 140;
    burst->lifetime = 2.6f;
    control->winParticles = burst;

    // --- The menu panel: play (the game's home), reset, quit, cancel ---------------------------
    Object* content = nullptr;
    Object* panel = BuildCard(canvas, "MenuPanel", "MENU", {0.72f, 0.8f}, &content);
    const struct {
        const char* name;
        const char* asset;
        const char* command;
        const char* label;
        float y;
    } entries[] = {
        {"CancelBtn", "ui/button_green.svg", "cancel", "RESUME", 190},
        {"ResetBtn", "ui/button_blue.svg", "reset", "RESTART", 50},
        {"PlayBtn", "ui/button_blue.svg", "play", "HOME", -90},
        {"QuitBtn", "ui/button_red.svg", "quit", "QUIT", -230},
    };
    for (const auto& e : entries)
        MakeButton(content, e.name, e.asset, {400, 120}, {0, e.y}, onMenu, e.command, e.label);
    menu->menuPanel = panel;
    // Esc closes the menu panel when it is open.
    panel->AddComponent<engine::BackHandler>()->onBack = [onMenu] { onMenu("cancel"); };

    // --- "Leave the game?", asked by Esc on a game under way -------------------------------
    Object* leaveContent = nullptr;
    Object* leave = BuildCard(canvas, "LeavePopup", "LEAVE GAME?", {0.72f, 0.56f}, &leaveContent);
    engine::Text* question = MakeText(leaveContent, "Question", "Back to the game's home?", 52, {560, 80},
                                      {0, 110}, Color::Hex(0x4a2a10));
    question->bold = true;
    question->bestFit = true;
    MakeText(leaveContent, "Note", "This game is not kept.", 38, {560, 60}, {0, 30}, Color::Hex(0x6b4a2a))
        ->bestFit = true;
    auto onLeave = [menuRef](const std::string& str) {
        if (ButtonControl* m = menuRef.Get()) m->onLeaveClick(str);
    };
    MakeButton(leaveContent, "Leave", "ui/button_red.svg", {270, 110}, {-150, -140}, onLeave, "leave",
               "LEAVE");
    MakeButton(leaveContent, "Stay", "ui/button_green.svg", {270, 110}, {150, -140}, onLeave, "stay", "STAY");
    menu->LeavePopup = leave;
    // Open, the question holds Esc, which keeps playing; otherwise Esc asks it
    // (or, once the game is won, goes straight to the game's home).
    leave->AddComponent<engine::BackHandler>()->onBack = [onLeave] { onLeave("stay"); };
    menuRoot->AddComponent<engine::BackHandler>()->onBack = [menuRef] {
        if (ButtonControl* m = menuRef.Get()) m->BoardBack();
    };

    // The computer's hand, held while a pop-up of the board is open.
    auto* roller = referee->AddComponent<ComputerRoller>();
    roller->holdWhileShown = {engine::Ref<Object>(panel), engine::Ref<Object>(leave)};
}

}  // namespace scenes
