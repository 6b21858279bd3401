#include "scenes/shell/EquipmentsStorePopup.h"

#include <string>

#include "app_state/GS.h"
#include "engine/Engine.h"
#include "engine/Handle.h"
#include "engine/motion/Rotate.h"
#include "engine/motion/fishEyeView.h"
#include "engine/ui/BackHandler.h"
#include "engine/ui/ScrollRow.h"
#include "scenes/SceneKit.h"
#include "shell/EquipmentsStore.h"

namespace scenes {

namespace {

using engine::Color;
using engine::Object;
using engine::Vector2;

// Canvas layout of the store (1080x1920, y up).
constexpr Vector2 kPanelSize{990, 1000};
constexpr float kTitleY = 421;  // on the panel's ribbon
constexpr float kTabY = 280;
constexpr float kTabX = 300;
constexpr float kRowY = 10;
constexpr float kCellSpacing = 175;
constexpr Vector2 kCellSize{180, 225};
constexpr float kRowHalfWidth = 380;  // cells beyond this are off the panel's face
// The cells shrink to 0.6 as they reach the row's ends. In world units: the
// canvas root is scaled by 1/192.
constexpr float kFishEyeLimit = kRowHalfWidth * kCanvasToWorld;
constexpr Color kInk = Color::Hex(0x4a2a10);

struct Row {
    Object* page;
    Object* content;
    engine::ScrollRow* scroll;
};

Row BuildRow(Object* pages, const std::string& name, const std::string& hint) {
    Object* page = MakeObject(pages, name);
    // The viewport takes the drags of the whole row; the cells take the taps.
    engine::Image* viewport =
        MakeRect(page, "Row", Color::Hex(0x000000, 0), {2 * kRowHalfWidth + 100, 300}, {0, kRowY});
    viewport->raycastTarget = true;
    Object* content = MakeObject(&viewport->GetObject(), "Cells");
    auto* scroll = viewport->GetObject().AddComponent<engine::ScrollRow>();
    scroll->content.Reset(content);
    scroll->spacing = kCellSpacing;
    scroll->halfWidth = kRowHalfWidth;
    MakeText(page, "Hint", hint, 38, {780, 70}, {0, -230}, kInk);
    return {page, content, scroll};
}

// A cell: the card takes the tap; its children are the marker and the skin in
// the order the store expects (marker first for strikers and pieces, second for boards).
// A tapped cell comes to the row's centre, full size: a skin chosen at the row's
// end would otherwise sit small and half past the edge while its video plays.
Object* BuildCell(const Row& row, int index, std::function<void(int)> choose) {
    Object* content = row.content;
    engine::Ref<engine::ScrollRow> scroll(row.scroll);
    auto onTap = [scroll, choose = std::move(choose)](int n) {
        if (engine::ScrollRow* s = scroll.Get()) s->ScrollTo(n);
        choose(n);
    };
    engine::Image* card = MakeImage(content, "Cell" + std::to_string(index), "ui/store_cell.svg", kCellSize,
                                    {index * kCellSpacing, 0});
    card->raycastTarget = true;
    engine::Button* b = engine::Button::Bind(&card->GetObject(), std::move(onTap), index);
    b->pressedScale = 1;  // the fish-eye owns the cell's scale
    fishEyeView* fe = card->GetObject().AddComponent<fishEyeView>();
    fe->widthLimit = kFishEyeLimit;
    return &card->GetObject();
}

// The marker of a round skin: a spinning glow behind it and a tick.
void RoundMarker(Object* cell) {
    Object* marker = MakeObject(cell, "Selected");
    engine::Image* glow = MakeImage(marker, "Glow", "ui/rays.svg", {190, 190}, {0, 8});
    Rotate* spin = glow->GetObject().AddComponent<Rotate>();
    spin->isZAxis = true;
    spin->speed = 0.3f;  // 30 degrees a second
    MakeImage(marker, "Tick", "ui/store_tick.svg", {56, 56}, {62, 88});
}

}  // namespace

Object* BuildEquipmentsStore(Object* parent) {
    GS* gs = GS::Inst();
    Object* root = MakeObject(parent, "EquipmentsStore");
    auto* store = root->AddComponent<EquipmentsStore>();
    engine::Ref<EquipmentsStore> self(store);
    auto onStore = [self](const std::string& s) {
        if (self) self->onStoreBtn(s);
    };
    auto onTab = [self](int i) {
        if (self) self->onTabBtn(i);
    };
    auto onAlert = [self](const std::string& s) {
        if (self) self->onAlertPopupClick(s);
    };
    root->AddComponent<engine::BackHandler>()->onBack = [self] {
        if (self) self->OnBack();
    };

    engine::Image* dim = MakeRect(root, "Dim", Color::Hex(0x000000, 0.6f), {kCanvasWidth, kCanvasHeight});
    dim->raycastTarget = true;  // the screen under the store takes no touches
    Object* panel = MakeImage(root, "Panel", "ui/popup_panel.svg", kPanelSize)->GetObjectPtr();
    engine::Text* title = MakeText(panel, "Title", "EQUIPMENTS", 58, {600, 100}, {0, kTitleY});
    title->bold = true;
    title->bestFit = true;
    MakeButton(panel, "Close", "ui/icon_close.svg", {110, 110}, {kPanelSize.x / 2 - 70, kTitleY + 10},
               onStore, "close");

    // Tabs and their markers.
    const char* tabNames[] = {"STRIKER", "PIECES", "BOARD"};
    for (int i = 0; i < 3; ++i) {
        const float x = (i - 1) * kTabX;
        engine::Image* tab =
            MakeImage(panel, std::string("Tab") + tabNames[i], "ui/button_blue.svg", {270, 88}, {x, kTabY});
        tab->raycastTarget = true;
        engine::Button::Bind(&tab->GetObject(), onTab, i);
        engine::Text* label = MakeText(&tab->GetObject(), "Label", tabNames[i], 34, {240, 70}, {0, 6});
        label->bold = true;
        store->tabImages.push_back(tab);
        engine::Image* line = MakeRect(panel, std::string("Active") + tabNames[i], Color::Hex(0xffc83d),
                                       {220, 12}, {x, kTabY - 62});
        store->activeLines.push_back(&line->GetObject());
    }

    Object* pages = MakeObject(panel, "Pages");
    const size_t strikers = gs ? gs->Strikers.size() : 0, pieces = gs ? gs->Tokans.size() : 0,
                 boards = gs ? gs->Boards.size() : 0;

    Row strikerRow = BuildRow(pages, "Strikers", "Watch a video to play with a new striker");
    for (size_t i = 0; i < strikers; ++i) {
        Object* cell = BuildCell(strikerRow, static_cast<int>(i), [self](int n) {
            if (self) self->OnSetStriker(n);
        });
        RoundMarker(cell);
        MakeImage(cell, "Skin", "", {115, 115}, {0, 8})->sprite = gs->Strikers[i];
        store->_strickerCells.push_back(cell);
    }

    Row pieceRow = BuildRow(pages, "Pieces", "Watch a video to play with new pieces");
    for (size_t i = 0; i < pieces; ++i) {
        Object* cell = BuildCell(pieceRow, static_cast<int>(i), [self](int n) {
            if (self) self->OnSetToken(n);
        });
        RoundMarker(cell);
        // The whole set: a light piece, a dark one and the queen between them.
        Object* set = MakeObject(cell, "Skin", {0, 10});
        MakeImage(set, "Light", "", {78, 78}, {-36, 24})->sprite = gs->Tokans[i];
        if (i < gs->TokanDarks.size())
            MakeImage(set, "Dark", "", {78, 78}, {36, 24})->sprite = gs->TokanDarks[i];
        if (i < gs->TokanQueens.size())
            MakeImage(set, "Queen", "", {78, 78}, {0, -36})->sprite = gs->TokanQueens[i];
        store->_piecesCells.push_back(cell);
    }

    Row boardRow = BuildRow(pages, "Boards", "Watch a video to play on a new board");
    for (size_t i = 0; i < boards; ++i) {
        Object* cell = BuildCell(boardRow, static_cast<int>(i), [self](int n) {
            if (self) self->OnSetBoard(n);
        });
        MakeImage(cell, "Skin", "", {156, 156}, {0, 0})->sprite = gs->Boards[i];
        Object* marker = MakeObject(cell, "Selected");
        MakeImage(marker, "Frame", "ui/store_frame.svg", {168, 168});
        MakeImage(marker, "Tick", "ui/store_tick.svg", {56, 56}, {62, 88});
        store->_boardsCells.push_back(cell);
    }
    store->storeObjs = {strikerRow.page, pieceRow.page, boardRow.page};
    // Each row opens with the skin in use at its centre.
    if (gs) {
        strikerRow.scroll->CenterOn(gs->StrikerIndex);
        pieceRow.scroll->CenterOn(gs->TokanIndex);
        boardRow.scroll->CenterOn(gs->BoardIndex);
    }

    // The alert, hidden at scale 0 until a skin is chosen.
    engine::Image* alertUI =
        MakeRect(root, "AlertUI", Color::Hex(0x000000, 0.55f), {kCanvasWidth, kCanvasHeight});
    alertUI->raycastTarget = true;
    store->_alertUI = &alertUI->GetObject();
    engine::Image* alertBox = MakeImage(store->_alertUI, "AlertPopup", "ui/popup_panel.svg", {900, 620});
    store->_alertPopup = &alertBox->GetObject();
    engine::Text* alertTitle = MakeText(store->_alertPopup, "Title", "NEW LOOK", 46, {480, 80}, {0, 260});
    alertTitle->bold = true;
    // The message takes two lines inside the panel's cream face rather than one that reaches its frame.
    store->_watchMsg = MakeText(store->_alertPopup, "Message", "", 46, {660, 170}, {0, 50}, kInk);
    store->_watchMsg->bold = true;
    store->_watchMsg->wrap = true;
    store->_watchMsg->bestFit = true;
    MakeButton(store->_alertPopup, "Watch", "ui/button_green.svg", {300, 104}, {-170, -160}, onAlert, "watch",
               "WATCH");
    MakeButton(store->_alertPopup, "Close", "ui/button_red.svg", {300, 104}, {170, -160}, onAlert, "close",
               "CLOSE");
    store->_alertUI->SetLocalScale({0, 0, 0});
    store->_alertPopup->SetLocalScale({0, 0, 0});
    return root;
}

}  // namespace scenes
