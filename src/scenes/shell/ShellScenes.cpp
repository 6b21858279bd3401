/*
 * Puts together the splash, the dashboard, the pop-ups and the busy overlay from engine objects,
 * then hands the parts that change later to a controller component such as DashUI or Settings.
 * Buttons carry a command word or a number; their callbacks hold a Ref to the controller and test
 * it first, so a press with no controller left does nothing. What a press leads to is decided in
 * the controllers, so the words and numbers here have to match theirs. BuildSplash comes first in
 * a run, as it makes the global state and the overlay when there are none. Positions are canvas
 * units from the parent's middle, y upward.
 */
#include "scenes/shell/ShellScenes.h"

#include "app_state/GS.h"
#include "app_state/MatchSetup.h"
#include "backends/audio/Audio.h"
#include "engine/ui/BackHandler.h"
#include "engine/ui/Button.h"
#include "scenes/GlobalState.h"
#include "scenes/SceneKit.h"
#include "scenes/shell/LevelChoiceRow.h"
#include "scenes/shell/MoreGamesRow.h"
#include "scenes/shell/OnlinePanelPopup.h"
#include "scenes/shell/ShellStyle.h"
#include "shell/DashUI.h"
#include "shell/Preloader.h"
#include "shell/RateUs.h"
#include "shell/Settings.h"
#include "shell/SplashUI.h"
#include "shell/StatisticsPage.h"

namespace scenes {

using engine::Color;
using engine::Object;
using engine::Vector2;
using engine::Vector3;

namespace {

// Shared by the three rule-set cards and the snake tile. They stand 235 apart (590, 355, 120,
// -115), so a height of 220 leaves 15 between neighbours; a taller card needs a wider step in
// BuildDashboard.
constexpr Vector2 kCardSize{900, 220};
// The cards' lines, one size on every card: 11.3 px in a 360x640 window.
constexpr float kCardLineSize = 34;
constexpr float kFooterY = -790;
// At 0.8 that becomes about 768 x 352.
constexpr float kMoreGamesScale = 0.8f;  // the row is about 960 x 440 at full size
constexpr float kFooterIcon = 150;
constexpr uint32_t kCream = 0xfff3dc;
constexpr uint32_t kTitleShadow = 0x2a1206;
constexpr Vector2 kModePanel{860, 1220};
constexpr Vector2 kChoiceButton{560, 150};
constexpr Vector2 kNameField{300, 84};
// With fields 300 wide, centres at -160 and 160 make them span -310 to -10 and 10 to 310, a gap of
// 20 in the middle.
constexpr float kNameFieldX = 160;  // each name field's centre from the panel's middle

// The title lettering: gold over a soft dark copy, like the wooden ribbon titles.
void MakeTitle(Object* parent, const std::string& text, float size, Vector2 pos) {
    // Made before the gold copy, which has to cover it. The offset of 5 right and 7 down is fixed,
    // so it is relatively smaller on the splash's 150 lettering than on the dashboard's 120.
    engine::Text* shadow = MakeText(parent, "TitleShadow", text, size, {1000, size * 1.4f},
                                    {pos.x + 5, pos.y - 7}, Color::Hex(kTitleShadow, 0.8f));
    shadow->bold = true;
    engine::Text* title = MakeText(parent, "Title", text, size, {1000, size * 1.4f}, pos, Color::Hex(kGold));
    title->bold = true;
}

// A rule-set card: the pieces it is played with, its name and one line that says what it is.
void MakeModeCard(Object* parent, DashUI* dash, int mode, float y, const std::string& piece,
                  const std::string& name, const std::string& line) {
    engine::Image* card =
        MakeImage(parent, std::string("Mode") + name, "ui/mode_card.svg", kCardSize, {0, y});
    // The card's picture is itself the touch area; the piece and the texts on it are left without
    // a callback of their own.
    card->raycastTarget = true;
    engine::Ref<DashUI> d(dash);
    // The mode number is bound next to the callback and comes back as index, so one lambda body
    // serves all the cards.
    engine::Button::Bind(
        &card->GetObject(),
        [d](int index) {
            if (d) d->onModeButtonClick(index);
        },
        mode);
    Object* c = &card->GetObject();
    MakeImage(c, "Piece", piece, {110, 110}, {-310, 0});
    engine::Text* title = MakeInk(c, "Name", name, 58, {520, 74}, {30, 44});
    title->bold = true;
    title->align = engine::TextAlign::Left;
    engine::Text* about = MakeInk(c, "About", line, kCardLineSize, {600, 90}, {70, -32}, kSoftOnCream);
    about->align = engine::TextAlign::Left;
}

// A round footer button with its caption underneath.
void MakeFooterButton(Object* parent, DashUI* dash, const std::string& id, const std::string& icon,
                      const std::string& caption, float x) {
    // The id does two jobs: it completes the object's name, "Footer_rate" for "rate", and it is
    // the word onFooterClick receives. Changing it changes both.
    engine::Ref<DashUI> d(dash);
    engine::Button* b = MakeButton(
        parent, "Footer_" + id, icon, {kFooterIcon, kFooterIcon}, {x, kFooterY},
        [d](const std::string& s) {
            if (d) d->onFooterClick(s);
        },
        id);
    MakeText(&b->GetObject(), "Caption", caption, 36, {240, 50}, {0, -106}, Color::Hex(kCream))->bold = true;
}

// A row of the settings: icon, name, and the switch picture that is the button.
engine::Image* MakeSwitchRow(Object* panel, Settings* s, const std::string& id, const std::string& icon,
                             const std::string& name, float y) {
    // Across the row the icon spans -305 to -195, the name's box -190 to 110 and the switch 130 to
    // 330. A longer name has to fit the 300 between its neighbours.
    MakeImage(panel, name + "Icon", icon, {110, 110}, {-250, y});
    engine::Text* t = MakeInk(panel, name + "Name", name, 48, {300, 70}, {-40, y});
    t->bold = true;
    t->align = engine::TextAlign::Left;
    engine::Ref<Settings> self(s);
    // The switch starts with the "on" picture whatever the setting is; Settings holds the returned
    // image and the two sprites to show the real state.
    engine::Button* b = MakeButton(
        panel, name + "Switch", "ui/toggle_on.svg", {200, 100}, {230, y},
        [self](const std::string& str) {
            if (self) self->onSettingsBtn(str);
        },
        id);
    // Returns the picture on the button's own object, not the button, since the picture is what
    // changes when the switch is flipped.
    return b->GetObject().GetComponent<engine::Image>();
}

}  // namespace

// ---------------------------------------------------------------------------
// The first scene: the splash. The global state lives here from launch on.

void BuildSplash(engine::Engine& eng) {
    // Both are made only when no instance exists, so building the splash again adds no second
    // copy. They come before the canvas and SplashUI, which can then count on finding them.
    if (!GS::Inst()) BuildGlobalState(eng);
    if (!Preloader::Inst()) BuildPreloader(eng);
    Object* canvas = MakeCameraAndCanvas(eng);
    MakeBackground(canvas);
    engine::Image* board = MakeImage(canvas, "Board", "carrom/board_classic.svg", {1000, 1000}, {0, 80});
    // White at a low alpha keeps the board's own colours and merely fades it into the background.
    board->color = Color::Hex(0xffffff, 0.18f);
    engine::Image* logo = MakeImage(canvas, "Logo", "dev/logo.svg", {420, 420}, {0, 250});
    logo->GetObject().AddComponent<Pulse>()->amplitude = 0.04f;
    MakeTitle(canvas, "CARROM", 150, {0, -120});
    // The two escapes are the UTF-8 bytes of a middle dot. A hex escape swallows every hex digit
    // that follows it, so the space after \xb7 is also what ends the number; a letter from a to f
    // put straight there would be read as part of it.
    MakeText(canvas, "Tagline", "flick  \xc2\xb7  pocket  \xc2\xb7  cover the queen", 44, {900, 70},
             {0, -230}, Color::Hex(kCream));
    engine::Image* spinner = MakeImage(canvas, "Spinner", "ui/spinner.svg", {110, 110}, {0, -620});
    spinner->GetObject().AddComponent<Spin>();
    MakeObject(canvas, "SplashUI")->AddComponent<SplashUI>();
}

// ---------------------------------------------------------------------------
// The dashboard.

void BuildDashboard(engine::Engine& eng) {
    Object* canvas = MakeCameraAndCanvas(eng);
    Object* root = MakeObject(canvas, "Dashboard");
    MakeBackground(root);
    // The table's own board, faint behind the title, as the room the game is played in.
    engine::Image* board = MakeImage(root, "Board", "carrom/board_classic.svg", {980, 980}, {0, 620});
    board->color = Color::Hex(0xffffff, 0.16f);

    // Added before the cards and buttons because their callbacks each need a Ref to it. Its fields
    // are filled in one by one as the parts below are built.
    auto* dash = root->AddComponent<DashUI>();
    dash->_popupSFX = root->AddComponent<engine::SoundSource>();

    MakeTitle(root, "CARROM", 120, {0, 835});
    MakeText(root, "Pick", "CHOOSE A GAME", 40, {700, 60}, {0, 735}, Color::Hex(kCream))->bold = true;

    // The enum value travels as an int to onModeButtonClick, so a card's place on the screen has
    // no bearing on which rule set it starts.
    MakeModeCard(root, dash, static_cast<int>(GameMode::Disc), 590, "carrom/coin_dark_classic.svg", "DISC",
                 "Pocket your nine pieces first.\nNo queen in this game.");
    MakeModeCard(root, dash, static_cast<int>(GameMode::Carrom), 355, "carrom/queen_classic.svg", "CARROM",
                 "Your nine, then win the\nqueen and cover her.");
    MakeModeCard(root, dash, static_cast<int>(GameMode::FreeStyle), 120, "carrom/striker_classic.svg",
                 "FREESTYLE", "White 20, black 10, queen 50.\nThe first to 120 wins.");

    engine::Ref<DashUI> d(dash);
    // One callback for the snake tile and for the buttons of the mode pop-up, told apart by their
    // command: "snakeLadder", "computer", "local", "online" or "close". A new button using it
    // needs a word not yet taken.
    auto onDash = [d](const std::string& s) {
        if (d) d->onDashboardButtonClick(s);
    };
    engine::Image* tile = MakeImage(root, "SnakeLadder", "ui/tile_snakeladder.svg", kCardSize, {0, -115});
    tile->raycastTarget = true;
    // Unlike the rule-set cards, this tile sends a word through onDash instead of a mode number.
    engine::Button::Bind(&tile->GetObject(), onDash, "snakeLadder");
    engine::Text* tileName = MakeText(&tile->GetObject(), "Name", "SNAKE & LADDER", 60, {480, 80}, {60, 40});
    tileName->bold = true;
    tileName->bestFit = true;
    MakeText(&tile->GetObject(), "About", "One die, up to four players\non one device.", kCardLineSize,
             {480, 90}, {60, -40}, Color::Hex(kCream))
        ->bestFit = true;

    // The maker's other games, their icons downloaded when there is a network.
    BuildMoreGamesRow(root, {0, -460})->SetLocalScale({kMoreGamesScale, kMoreGamesScale, 1});

    MakeFooterButton(root, dash, "setting", "ui/icon_settings.svg", "SETTINGS", -360);
    MakeFooterButton(root, dash, "equipments", "ui/icon_store.svg", "STORE", -120);
    MakeFooterButton(root, dash, "invite", "ui/icon_invite.svg", "INVITE", 120);
    MakeFooterButton(root, dash, "rate", "ui/icon_rate.svg", "RATE", 360);

    // --- The mode pop-up: who plays the top side --------------------------------
    Object* modePanel = nullptr;
    // MakePopupFrame gives two objects: the full-screen root with the dim, kept as ModePopup, and
    // the wooden panel, kept as ModeBgPop, so that the panel can move without the dim. The
    // pop-up's contents hang under the panel to move with it.
    dash->ModePopup = MakePopupFrame(root, "ModePopup", "PLAY AGAINST", kModePanel, &modePanel);
    dash->ModeBgPop = modePanel;
    MakeInk(modePanel, "Question", "Who takes the top side?", 48, {700, 70}, {0, 352})->bold = true;
    // Each choice: its button, a face at its left and the word clear of the face.
    auto choice = [&](const char* name, const char* asset, float y, const char* command, const char* label,
                      const char* face) {
        // Measured from the button's middle, the face spans -265 to -155 and the word's box -113
        // to 237, which leaves 42 between them. The lambda captures locals by reference, so it is
        // for use inside this function and must not be stored.
        engine::Button* b = MakeButton(modePanel, name, asset, kChoiceButton, {0, y}, onDash, command);
        engine::Text* word = MakeText(&b->GetObject(), "Label", label, 54, {350, 80}, {62, 6});
        word->bold = true;
        word->bestFit = true;
        MakeImage(&b->GetObject(), "Avatar", face, {110, 110}, {-210, 6});
    };
    choice("Computer", "ui/button_green.svg", 236, "computer", "COMPUTER", "ui/avatar_6.svg");
    // The computer's level, just under its button.
    BuildLevelChoice(modePanel, {0, 110});
    choice("Local", "ui/button_blue.svg", -14, "local", "TWO PLAYERS", "ui/avatar_2.svg");
    // The two players' names, under their button: the bottom seat's on the left.
    // Each caption says the name a field left empty gives.
    const char* captions[2] = {"PLAYER 1 \u00b7 bottom", "PLAYER 2 \u00b7 top"};
    engine::TextField* names[2] = {};
    // Seat 0 gets x = -160 and the objects "Name1" and "NameSeat1"; seat 1 gets x = 160 and
    // "Name2" and "NameSeat2". The array counts from 0, the object names from 1.
    for (int seat : {0, 1}) {
        const float x = seat == 0 ? -kNameFieldX : kNameFieldX;
        names[seat] = MakeField(modePanel, std::string("Name") + std::to_string(seat + 1), {x, -120},
                                kNameField, 36, "type a name");
        MakeInk(modePanel, std::string("NameSeat") + std::to_string(seat + 1), captions[seat], 34, {340, 44},
                {x, -188}, kSoftOnCream);
        names[seat]->maxLength = kMaxSeatNameLength;
        // A space types a space; anything a seat cannot show is not typed at all.
        names[seat]->accept = [](const std::string& c) {
            // Returns the text to put in the field, or empty text to refuse it. CleanSeatName
            // serves only as the test here: what passes goes in as typed, not in its cleaned form.
            return c == " " || !CleanSeatName(c).empty() ? c : "";
        };
    }
    // Player1Field must stay the bottom seat and Player2Field the top one, as the captions tell
    // the players.
    dash->Player1Field = names[0];
    dash->Player2Field = names[1];
    choice("Online", "ui/button_red.svg", -290, "online", "ONLINE", "ui/avatar_4.svg");
    MakeInk(modePanel, "Note", "Two players share this device, or play a friend online.", 36, {700, 100},
            {0, -430}, kSoftOnCream)
        ->wrap = true;
    MakeButton(modePanel, "ModeClose", "ui/icon_close.svg", {120, 120}, {390, 548}, onDash, "close");

    // --- The online panel: create a match code, or join one ----------------------
    dash->Online = BuildOnlinePanel(root);
    // --- Back into an online match the game was closed in ------------------------
    BuildResumeOffer(root);

    // --- "Quit the game?", asked by Esc with nothing open ------------------------
    Object* quitPanel = nullptr;
    // Same split as the mode pop-up: the root with its dim in QuitPopup, the panel in QuitBgPop.
    dash->QuitPopup = MakePopupFrame(root, "QuitPopup", "QUIT", {760, 620}, &quitPanel);
    dash->QuitBgPop = quitPanel;
    MakeInk(quitPanel, "Question", "Leave the game?", 60, {600, 90}, {0, 90})->bold = true;
    MakeInk(quitPanel, "Note", "Your settings and skins are kept.", 36, {600, 60}, {0, 0}, kSoftOnCream);
    auto onQuit = [d](const std::string& s) {
        if (d) d->onQuitClick(s);
    };
    // The buttons span -305 to -15 and 15 to 305. Both answers go through onQuitClick, which knows
    // them by "quit" and "stay", not by the captions.
    MakeButton(quitPanel, "Quit", "ui/button_red.svg", {290, 110}, {-160, -160}, onQuit, "quit", "QUIT");
    MakeButton(quitPanel, "Stay", "ui/button_green.svg", {290, 110}, {160, -160}, onQuit, "stay", "STAY");

    // --- The busy overlay, shown while the scene loads and hidden at start -------
    Object* veil = MakeObject(root, "Preloader");
    // Taking touches keeps the dashboard's buttons from being pressed through the veil while it is
    // up. This veil is the dashboard's own child; the overlay from BuildPreloader is a different
    // object with the same name.
    MakeRect(veil, "Veil", Color::Hex(0x000000, 0.7f), {kCanvasWidth, kCanvasHeight})->raycastTarget = true;
    MakeImage(veil, "Spinner", "ui/spinner.svg", {140, 140})->GetObject().AddComponent<Spin>();
    dash->Preloader = veil;

    // The back action goes to the controller rather than to one pop-up, since the dashboard has
    // several things that may be open and only DashUI holds them all.
    root->AddComponent<engine::BackHandler>()->onBack = [d] {
        if (d) d->OnBack();
    };
}

// ---------------------------------------------------------------------------
// The settings pop-up (GS.Settings).

Object* BuildSettingsPopup(Object* parent) {
    Object* panel = nullptr;
    Object* root = MakePopupFrame(parent, "Settings", "SETTINGS", {860, 1160}, &panel);
    auto* s = root->AddComponent<Settings>();
    s->_popupSFX = root->AddComponent<engine::SoundSource>();
    s->popup = panel;
    // The order is on, then off; code that picks a sprite by index relies on it.
    s->toggleSprite = {engine::LoadSprite("ui/toggle_on.svg"), engine::LoadSprite("ui/toggle_off.svg")};

    // The three rows are 115 apart. Each returned picture has to land in the field for its own id,
    // or flipping one switch would redraw another.
    s->soundImage = MakeSwitchRow(panel, s, "sound", "ui/icon_sound.svg", "SOUND", 350);
    s->vibrateImage = MakeSwitchRow(panel, s, "vibrate", "ui/icon_vibrate.svg", "VIBRATION", 235);
    s->aimGuideImage = MakeSwitchRow(panel, s, "aimguide", "ui/icon_aim.svg", "AIM GUIDE", 120);

    engine::Ref<Settings> self(s);
    // Links, the close button and the switches all end in onSettingsBtn, so their ids share one
    // set of words and must differ from each other.
    auto onBtn = [self](const std::string& str) {
        if (self) self->onSettingsBtn(str);
    };
    MakeButton(panel, "Link_statistics", "ui/button_blue.svg", {460, 116}, {0, -10}, onBtn, "statistics",
               "STATISTICS");
    struct Link {
        const char* id;
        const char* icon;
        const char* caption;
        float x;
    };
    for (const Link& l : {Link{"moregames", "ui/icon_more.svg", "MORE GAMES", -245},
                          Link{"rate", "ui/icon_rate.svg", "RATE US", 0},
                          Link{"feedback", "ui/icon_mail.svg", "FEEDBACK", 245}}) {
        // The id names the object and is the command as well: "rate" gives "Link_rate". The
        // caption is a child of the button, 102 below its centre, so it follows when the button is
        // moved.
        engine::Button* b =
            MakeButton(panel, std::string("Link_") + l.id, l.icon, {140, 140}, {l.x, -190}, onBtn, l.id);
        // Regular weight: bold "MORE GAMES" at this size reaches past the panel's face.
        MakeInk(&b->GetObject(), "Caption", l.caption, 36, {240, 50}, {0, -102});
    }
    // Both texts start empty and are filled in by Settings. Their boxes share space: the version's
    // runs from -365 to -415, the note's from -340 to -490, so showing text in both at once would
    // lay one over the other.
    s->versionNumber = MakeInk(panel, "Version", "", 36, {600, 50}, {0, -390}, kSoftOnCream);
    s->feedbackNote = MakeInk(panel, "FeedbackNote", "", 36, {700, 150}, {0, -415});
    MakeButton(panel, "SettingsClose", "ui/icon_close.svg", {120, 120}, {390, 525}, onBtn, "close");
    // Back sends the same "close" as the close button, so there is a single way out to maintain.
    root->AddComponent<engine::BackHandler>()->onBack = [self] {
        if (self) self->onSettingsBtn("close");
    };
    return root;
}

// ---------------------------------------------------------------------------
// The statistics page (GS.StatisticsPage).

Object* BuildStatisticsPopup(Object* parent) {
    constexpr Vector2 kPanel{900, 1250};
    Object* panel = nullptr;
    Object* root = MakePopupFrame(parent, "StatisticsPage", "STATISTICS", kPanel, &panel);
    // The page component sits on the root, while popup points at the panel inside the frame, the
    // part that is animated apart from the dim.
    auto* page = root->AddComponent<StatisticsPage>();
    page->_popupSFX = root->AddComponent<engine::SoundSource>();
    page->popup = panel;
    engine::Ref<StatisticsPage> self(page);
    auto onBtn = [self](const std::string& str) {
        if (self) self->onStatisticsBtn(str);
    };

    // The table: a rule set a row, the two opponents in columns.
    constexpr float kNameX = -230, kColumnX[] = {50, 290};
    constexpr float kHeadY = 365, kFirstRowY = 250, kRowGap = 100;
    const char* heads[] = {"VS\nCOMPUTER", "TWO\nPLAYERS"};
    // heads is indexed up to kOpponents and names below up to kRuleSets, so a new opponent or rule
    // set needs an entry in its array, and a new opponent a place in kColumnX too.
    for (int o = 0; o < Statistics::kOpponents; ++o) {
        MakeInk(panel, std::string("Head") + std::to_string(o), heads[o], 36, {230, 100},
                {kColumnX[o], kHeadY}, kSoftOnCream)
            ->bold = true;
    }
    // Centred at 170, halfway between the columns at 50 and 290, since it explains both.
    MakeInk(panel, "WonPlayed", "won / played", 36, {480, 50}, {170, kHeadY - 80}, kSoftOnCream);
    const char* names[] = {"DISC", "CARROM", "FREESTYLE"};
    for (int m = 0; m < Statistics::kRuleSets; ++m) {
        // The rows come out at 200, 100 and 0: for m = 2, 250 - 200 - 50 = 0. The divider at -80
        // lies under the last one, so a fourth row at -100 would run into it.
        const float y = kFirstRowY - kRowGap * static_cast<float>(m) - 50;
        engine::Text* name =
            MakeInk(panel, std::string("Rule") + names[m], names[m], 46, {280, 64}, {kNameX, y});
        name->bold = true;
        name->align = engine::TextAlign::Left;
        for (int o = 0; o < Statistics::kOpponents; ++o) {
            engine::Text* t = MakeInk(panel, std::string("Tally") + names[m] + std::to_string(o), "0 / 0", 46,
                                      {220, 64}, {kColumnX[o], y});
            t->bold = true;
            // The indices are the rule set, then the opponent, in the order of names and heads.
            // Reordering either array would put the numbers under the wrong heading.
            page->tallies[static_cast<size_t>(m)][static_cast<size_t>(o)] = t;
        }
    }
    MakeRect(panel, "Rule", Color::Hex(kSoftOnCream, 0.35f), {720, 4}, {0, -80});

    // The record's other lines: a name on the left, its value on the right.
    auto line = [panel](const std::string& name, const std::string& label, float y) {
        // The label's box starts at -370, the same left edge as the rule-set names above (-230
        // less half of 280), so the two blocks line up. It ends at 150 and the value's begins at
        // 170.
        engine::Text* l = MakeInk(panel, name + "Label", label, 42, {520, 60}, {-110, y});
        l->align = engine::TextAlign::Left;
        engine::Text* v = MakeInk(panel, name, "", 46, {200, 60}, {270, y});
        v->bold = true;
        v->align = engine::TextAlign::Right;
        // Only the value is handed back; the label never changes, so the page needs no pointer to
        // it.
        return v;
    };
    page->longestStreak = line("LongestStreak", "Longest winning streak", -165);
    page->piecesPocketed = line("PiecesPocketed", "Pieces pocketed", -255);
    page->fastestWin = line("FastestWin", "Fastest win", -345);
    page->totals = MakeInk(panel, "Totals", "", 38, {720, 56}, {0, -450}, kSoftOnCream);

    MakeButton(panel, "StatisticsClose", "ui/icon_close.svg", {120, 120}, {410, 570}, onBtn, "close");
    root->AddComponent<engine::BackHandler>()->onBack = [self] {
        if (self) self->onStatisticsBtn("close");
    };
    return root;
}

// ---------------------------------------------------------------------------
// The rate-us pop-up (GS.RateUs).

Object* BuildRateUsPopup(Object* parent) {
    Object* root = MakeObject(parent, "RateUs");
    // RateUs sits on an object above the frame, so scaling the backdrop leaves the controller's
    // own object as it is.
    auto* r = root->AddComponent<RateUs>();
    // The dim and the panel grow together: that is the backdrop.
    Object* backdrop = nullptr;
    Object* panel = nullptr;
    backdrop = MakePopupFrame(root, "Backdrop", "RATE US", {860, 820}, &panel);
    r->_blurBG = backdrop;
    // Entry 0 is the dull tint of a star not chosen, entry 1 the plain white that shows the
    // picture in its own colours. The stars below start on entry 0, so this must be set before the
    // loop.
    r->_clr = {Color::Hex(0x7a6a5a, 0.55f), Color::White()};

    MakeInk(panel, "Question", "Enjoying the game?", 56, {680, 76}, {0, 245})->bold = true;
    MakeInk(panel, "Ask", "Tap the stars, then tell the others in the store.", 36, {660, 100}, {0, 150},
            kSoftOnCream)
        ->wrap = true;
    engine::Ref<RateUs> self(r);
    constexpr float kStarSize = 120, kStarGap = 135;
    for (int i = 0; i < RateUs::kStars; ++i) {
        // The 2 is the middle index of a row of five, giving x = -270, -135, 0, 135 and 270. With
        // another number of stars the row would no longer be centred.
        const float x = (static_cast<float>(i) - 2) * kStarGap;
        engine::Image* shadow = MakeImage(panel, "StarShadow" + std::to_string(i + 1), "ui/star_shadow.svg",
                                          {kStarSize, kStarSize}, {x, 20});
        engine::Image* star =
            MakeImage(panel, "Star" + std::to_string(i + 1), "ui/star.svg", {kStarSize, kStarSize}, {x, 20});
        star->raycastTarget = true;
        star->color = r->_clr[0];
        // The click carries 1 for the leftmost star, while star and starShadow count from 0: star
        // n is at index n - 1. Both lists are filled in the same pass, so one index fits both.
        engine::Button::Bind(
            &star->GetObject(),
            [self](int n) {
                if (self) self->OnStarClick(n);
            },
            i + 1);
        r->star.push_back(star);
        r->starShadow.push_back(shadow);
    }
    auto onBtn = [self](const std::string& str) {
        if (self) self->OnrateUsClick(str);
    };
    MakeButton(panel, "Submit", "ui/button_green.svg", {400, 130}, {0, -200}, onBtn, "submit", "SUBMIT");
    // Kept as an object, not as a Button, so RateUs can act on the whole close button.
    r->closeBtn =
        MakeButton(panel, "RateUsClose", "ui/icon_close.svg", {120, 120}, {390, 360}, onBtn, "close")
            ->GetObjectPtr();
    root->AddComponent<engine::BackHandler>()->onBack = [self] {
        if (self) self->OnrateUsClick("close");
    };
    return root;
}

// ---------------------------------------------------------------------------
// The busy overlay. Its object is a root in world units (scale 1 = shown, 0 =
// hidden, as Preloader sets it); the veil under it carries the canvas scale.

Object* BuildPreloader(engine::Engine& eng) {
    // The overlay is created through the engine as a root of its own, not under a canvas, so the
    // building is bracketed by this call and EndBuild; a return added in between must not skip the
    // latter.
    eng.BeginBuild();
    Object* o = eng.CreateObject("Preloader");
    Object* veil = MakeObject(o, "Veil");
    // Kept off the root because Preloader writes 0 or 1 there. On the root this factor would be
    // lost at the first showing, and the veil would be drawn with canvas units taken as world
    // units.
    veil->SetLocalScale({kCanvasToWorld, kCanvasToWorld, 1});
    MakeRect(veil, "Dim", Color::Hex(0x000000, 0.7f), {kCanvasWidth, kCanvasHeight})->raycastTarget = true;
    MakeImage(veil, "Spinner", "ui/spinner.svg", {140, 140})->GetObject().AddComponent<Spin>();
    o->AddComponent<Preloader>();
    o->SetLocalScale(Vector3::Zero());  // hidden until someone asks for it
    eng.EndBuild();
    return o;
}

}  // namespace scenes
