// What a player sees around the rules: trays that hold what was won, pop-ups
// that hold the table's input, turn cues, the winner pop-up's score, drops'
// points and the striker's trail, the slider as a thumb's target. With
// CARROM_SHOT_DIR set, the states worth looking at are also written there.
#include <algorithm>
#include <array>
#include <cstdlib>

#include "PlayingFixture.h"
#include "backends/os/Preferences.h"
#include "backends/render/SdlRenderer.h"
#include "carrom/CornerPocket.h"
#include "carrom/Tags.h"
#include "engine/ui/Slider.h"
#include "scenes/carrom/QueenHint.h"
#include "scenes/carrom/TableViews.h"
#include "scenes/carrom/TurnClock.h"

using engine::Vector2;
using engine::Vector3;

namespace {

// Only direct children are searched, and the first one with the name decides the result. With no
// match it returns nullptr, so a caller has to check the result before using it.
engine::Image* ChildImage(engine::Object* o, const std::string& name) {
    for (engine::Object* c : o->Children())
        if (c->name == name) return c->GetComponent<engine::Image>();
    return nullptr;
}

// Gives an object's place among its parent's children, which the tray test uses as drawing order:
// a higher index is drawn later and so on top. The object must have a parent, and two indexes can
// be compared only when both objects share that parent.
size_t SiblingIndex(engine::Object* o) {
    const auto& sibs = o->Parent()->Children();
    return static_cast<size_t>(std::find(sibs.begin(), sibs.end(), o) - sibs.begin());
}

}  // namespace

class TableViewsTest : public PlayingTest {
protected:
    void Begin(GameMode mode, bool vsComputer = false) {
        Open(mode, vsComputer, 3);
        shots = std::getenv("CARROM_SHOT_DIR") ? engine::InstallOffscreenRenderer(E(), 540, 960) : nullptr;
        ASSERT_TRUE(WaitForPlayerTurn());
    }
    void Shot(const char* name) {
        if (shots) shots->SaveScreenshot(std::string(std::getenv("CARROM_SHOT_DIR")) + "/" + name);
    }
    engine::SdlRenderer* shots = nullptr;
    scenes::TurnCue* Cue() { return E().FindComponent<scenes::TurnCue>(); }
    // A shot in which the named pieces (and the striker, if asked) go through a
    // pocket, resolved by the board as a real one is.
    void DropInAShot(const std::vector<std::string>& names, bool striker = false) {
        auto* pocket = E().Find("Poket0")->GetComponent<CornerPocket>();
        bs->isAddedForce = true;
        bs->table().BeginShot();
        bs->_isPlayerTurn = false;
        this->striker()->Collider()->SetIsTrigger(false);
        for (const std::string& n : names) {
            bs->table().MarkMoving(Piece(n)->tableIndex);
            pocket->OnTriggerEnter2D(*Piece(n)->Collider());
        }
        if (striker) {
            bs->table().MarkMoving(-1);
            pocket->OnTriggerEnter2D(*this->striker()->Collider());
        } else {
            bs->table().StopStriker();
        }
        ASSERT_TRUE(RunUntil([&] { return bs->_isChangeTurn; }, 2)) << "the shot did not resolve";
    }
    scenes::TrayView* Tray(const std::string& name) {
        return E().Find(name)->GetComponent<scenes::TrayView>();
    }
};

TEST_F(TableViewsTest, CreditedPiecesLieInTheirTrayAboveItsPictureAndNineFit) {
    Begin(GameMode::Disc);
    engine::Object* spot = bs->bottomRef;
    scenes::TrayView* tray = Tray("BottomTray");
    engine::Image* picture = ChildImage(spot, "Tray");
    ASSERT_TRUE(tray && picture);

    // A real drop: the piece flies to the tray and shows there once it lands.
    ClearTableExcept({"White1"});
    Tokan* first = Piece("White1");
    bs->isAddedForce = true;  // a shot in motion, as after a release
    bs->table().BeginShot();
    Vector3 pocket = E().Find("Poket0")->Position();
    Place(first, pocket.XY() + (BoardCentre() - pocket.XY()).Normalized() * 0.08f);
    first->rg->SetVelocity((pocket.XY() - first->GetObject().Position().XY()).Normalized() * 2.0f);
    bs->table().MarkMoving(first->tableIndex);
    ASSERT_TRUE(RunUntil([&] { return !first->rg; }, 1));
    EXPECT_TRUE(tray->Icons().empty()) << "nothing shows before the flight lands";
    ASSERT_TRUE(RunUntil([&] { return tray->Icons().size() == 1; }, 3))
        << "the landed piece is not in the tray";
    bs->StopAllSequences();

    // All nine, side by side, inside the tray, none over another.
    ASSERT_NO_FATAL_FAILURE(CreditToTray(0, Coins("White", 2, 9)));
    Frames(1);
    std::vector<engine::Image*> icons = tray->Icons();
    ASSERT_EQ(icons.size(), 9u);
    for (size_t i = 0; i < icons.size(); ++i) {
        engine::Image* icon = icons[i];
        const Vector3 at = icon->GetObject().LocalPosition();
        EXPECT_LE(std::abs(at.x) + icon->size.x / 2, picture->size.x / 2)
            << "icon " << i << " leaves the tray";
        EXPECT_LE(std::abs(at.y) + icon->size.y / 2, picture->size.y / 2);
        EXPECT_GT(SiblingIndex(&icon->GetObject()), SiblingIndex(&picture->GetObject()))
            << "drawn under the tray";
        EXPECT_EQ(icon->sprite, Piece("White1")->GetObject().GetComponent<engine::Image>()->sprite);
        if (i > 0) {
            const float gap = at.x - icons[i - 1]->GetObject().LocalPosition().x;
            EXPECT_GE(gap, icon->size.x) << "icons " << i - 1 << " and " << i << " overlap";
        }
    }

    // A penalty takes the newest back to the table, and out of the tray.
    bs->StartSequence(bs->PayPenalty(0, 0), "PayPenalty");
    Seconds(1.5);
    EXPECT_EQ(tray->Icons().size(), 8u);
    EXPECT_TRUE(Tray("TopTray")->Icons().empty());
}

// Mid-match, each tray holds its own side's pieces and only those.
TEST_F(TableViewsTest, EachTrayShowsOnlyItsOwnSidesPieces) {
    Begin(GameMode::Carrom);
    ASSERT_NO_FATAL_FAILURE(CreditToTray(0, Coins("White", 1, 4)));
    ASSERT_NO_FATAL_FAILURE(CreditToTray(1, Coins("Black", 1, 3)));
    Frames(1);
    // The fifth piece of each colour was not credited, so it serves as an independent reference
    // for the picture its side's icons should carry.
    const auto white = Piece("White5")->GetObject().GetComponent<engine::Image>()->sprite;
    const auto black = Piece("Black5")->GetObject().GetComponent<engine::Image>()->sprite;
    // If both colours shared one sprite, the comparisons below would pass even with the pieces in
    // the wrong trays, so the test stops here in that case.
    ASSERT_NE(white, black);
    const struct {
        const char* tray;
        size_t count;
        engine::SpritePtr sprite;
    } cases[] = {{"BottomTray", 4, white}, {"TopTray", 3, black}};
    for (const auto& c : cases) {
        const std::vector<engine::Image*> icons = Tray(c.tray)->Icons();
        EXPECT_EQ(icons.size(), c.count) << c.tray;
        for (engine::Image* icon : icons)
            EXPECT_EQ(icon->sprite, c.sprite) << c.tray << " shows the other side's piece";
    }
    Frames(150);  // the turn banner has gone
    Shot("screenshot-trays.png");
}

// The aim ring and its line stand out from every board skin: hiding them in the
// same frame changes many pixels, and by a lot.
TEST_F(TableViewsTest, TheAimStandsOutOnEveryBoardSkin) {
    // This first match is opened just to learn how many boards there are. The loop then opens a
    // new one for each skin.
    Open(GameMode::Disc);
    const size_t boards = gs->Boards.size();
    ASSERT_GE(boards, 5u);
    for (size_t b = 0; b < boards; ++b) {
        // The skin is chosen in the function handed to Open, and index and sprite are set together
        // so that they name the same board.
        Open(GameMode::Disc, false, 3, [b](GS& g) {
            g.BoardIndex = static_cast<int32_t>(b);
            g.BoardSprite = g.Boards[b];
        });
        // Installed whether or not pictures are saved, unlike in Begin, because the pixels
        // themselves are what this test measures.
        engine::SdlRenderer* r = engine::InstallOffscreenRenderer(E(), 540, 960);
        ASSERT_TRUE(r);
        ASSERT_TRUE(WaitForPlayerTurn());
        // The pull is begun but not released, so the ring and the line stay on screen while both
        // frames are read.
        BeginPull({0, 1}, 0.6f);
        Frames(10);
        EXPECT_FALSE(Cue()->banner->ActiveSelf()) << "board " << b << ": the turn banner stays over the aim";
        std::vector<uint8_t> with, without;
        int w = 0, h = 0;
        // No frame is run between this draw and the second one. The match stands still, so hiding
        // the aim objects is the one change between the two pictures, and no animation can add to
        // the count.
        r->Draw();
        ASSERT_TRUE(r->ReadFrame(with, w, h));
        // For the other boards shots becomes null and the call to Shot below does nothing. File
        // names count from one, so b = 2 is saved as board 3.
        shots =
            std::getenv("CARROM_SHOT_DIR") && (b == 0 || b == 2) ? r : nullptr;  // a light and a dark board
        Shot(("screenshot-aim-board-" + std::to_string(b + 1) + ".png").c_str());
        // Entries that are null are skipped, so a missing aim object does not crash the test; it
        // merely adds nothing to the difference.
        for (engine::Object* aim : {striker()->strikerRotaterRect, &bs->line->GetObject(), bs->LineTouchObj})
            if (aim) aim->SetActive(false);
        r->Draw();
        ASSERT_TRUE(r->ReadFrame(without, w, h));
        ASSERT_EQ(with.size(), without.size());
        int marked = 0;
        // A pixel takes four bytes. The first three are compared and the fourth is ignored, and
        // the i + 3 bound keeps the reads inside the buffer.
        for (size_t i = 0; i + 3 < with.size(); i += 4) {
            int d = 0;
            for (int c = 0; c < 3; ++c) d += std::abs(int(with[i + c]) - int(without[i + c]));
            // The three channel differences are summed and must exceed 90. Changes of 40, 30 and
            // 30 make 100 and count, while 30 in each channel makes exactly 90 and does not.
            if (d > 90) ++marked;
        }
        // A white-only ring and line marked 170 to 260 pixels on these boards;
        // with their dark edges 370 to 650.
        EXPECT_GE(marked, 320) << "board " << b << ": the aim hardly shows";
    }
}

// In Disc there is no queen: the spot the ring lies round must not look like
// one (a round disc of colour). With the pieces moved away, the centre's
// pixels look like the bare surface beside it, on every board skin.
TEST_F(TableViewsTest, TheCentreOfADiscTableIsNoPiece) {
    Open(GameMode::Disc);
    const size_t boards = gs->Boards.size();
    for (size_t b = 0; b < boards; ++b) {
        Open(GameMode::Disc, false, 3, [b](GS& g) {
            g.BoardIndex = static_cast<int32_t>(b);
            g.BoardSprite = g.Boards[b];
        });
        engine::SdlRenderer* r = engine::InstallOffscreenRenderer(E(), 540, 960);
        ASSERT_TRUE(r);
        ASSERT_TRUE(WaitForPlayerTurn());
        ClearTableExcept();
        Frames(2);
        std::vector<uint8_t> frame;
        int w = 0, h = 0;
        r->Draw();
        ASSERT_TRUE(r->ReadFrame(frame, w, h));
        // The mean colour of a small square of pixels.
        auto mean = [&](engine::Vector2 world, int half) {
            // The window is 540x960 points and as many pixels; screen points count up, pixel rows down.
            const engine::Vector2 at = Screen({world.x, world.y, 0});
            const int cx = static_cast<int>(at.x), cy = h - 1 - static_cast<int>(at.y);
            double sum[3] = {0, 0, 0};
            int n = 0;
            for (int y = cy - half; y <= cy + half; ++y)
                for (int x = cx - half; x <= cx + half; ++x, ++n)
                    for (int k = 0; k < 3; ++k) sum[k] += frame[(static_cast<size_t>(y) * w + x) * 4 + k];
            return std::array<double, 3>{sum[0] / n, sum[1] / n, sum[2] / n};
        };
        const engine::Vector2 centre = bs->tokanContainer->Position().XY();
        // Half a piece's width round the centre, against the bare surface off the ring's lines.
        const auto spot = mean(centre, 6);
        const auto surface = mean(centre + engine::Vector2{0.55f, 0.3f}, 6);
        // A piece is a disc of colour: more saturated than the wood. Lines of ink
        // over the wood (dark or light) only take colour away.
        auto saturation = [](const std::array<double, 3>& c) {
            return std::max({c[0], c[1], c[2]}) - std::min({c[0], c[1], c[2]});
        };
        EXPECT_LT(saturation(spot) - saturation(surface), 30)
            << "board " << b << ": the centre stands out like a piece (" << spot[0] << ", " << spot[1] << ", "
            << spot[2] << " on " << surface[0] << ", " << surface[1] << ", " << surface[2] << ")";
    }
}

TEST_F(TableViewsTest, TheQueenLiesInTheTrayOfTheSideThatWonIt) {
    Begin(GameMode::Carrom);
    Tokan* queen = Piece("Queen");
    queen->tokanInPoket();
    queen->GetObject().SetPosition(bs->topKingRef->Position());
    Frames(1);
    EXPECT_TRUE(Tray("TopQueenTray")->Icons().empty()) << "flown there, but not won yet";
    ASSERT_TRUE(StageMatch(*bs, [](carrom::MatchState& s) { s.King_Winner_Index = 1; }));
    Frames(1);
    EXPECT_EQ(Tray("TopQueenTray")->Icons().size(), 1u);
    EXPECT_TRUE(Tray("BottomQueenTray")->Icons().empty());
}

TEST_F(TableViewsTest, TheLeavePopUpHoldsTheTablesInputAndEscClosesIt) {
    Begin(GameMode::Disc);
    // The depth is stored first, so the later checks are relative: opening the pop-up must add
    // exactly one back handler and closing it must remove that one again.
    const size_t depth = input->BackDepth();
    const Vector3 before = StrikerPos();

    // An aim under way when Esc opens the pop-up: the release fires nothing.
    Vector2 press = Screen(StrikerPos());
    input->PointerDown(press);
    Frames(1);
    for (int i = 1; i <= 8; ++i) {
        // Each offset is measured from the press and not from the last point, so the pointer
        // climbs 12 pixels a frame and ends 96 above the start. The minus sign means up, as screen
        // y grows downwards. Running a frame after each move lets the drag be handled step by
        // step.
        input->PointerMove(press + Vector2{0, -12.0f * static_cast<float>(i)});
        Frames(1);
    }
    ASSERT_TRUE(bs->_isDrag);
    input->Back();  // Esc: the board's handler opens the pop-up
    Frames(1);
    ASSERT_TRUE(bs->AlertPopup->ActiveSelf());
    EXPECT_EQ(input->BackDepth(), depth + 1);
    // The pointer is still down from before the pop-up opened. Both this further move and the
    // release must be kept from the board, which has to drop the drag as well as not shoot.
    input->PointerMove(press + Vector2{0, -140});
    Frames(1);
    input->PointerUp(press + Vector2{0, -140});
    Frames(1);
    EXPECT_FALSE(bs->isAddedForce) << "the aim under the pop-up fired";
    EXPECT_FALSE(bs->_isDrag);

    // A new pull under the open pop-up reaches the backdrop, not the board.
    Pull({0, 1}, 1.5f);
    EXPECT_FALSE(bs->isAddedForce);
    EXPECT_NEAR(Vector3::Distance(StrikerPos(), before), 0.0f, 1e-4f);

    // Esc closes it; the turn is still the player's and a shot fires again.
    input->Back();
    // The pop-up takes a moment to close, so its object is checked for being inactive after half a
    // second and not at once.
    Seconds(0.5);
    EXPECT_FALSE(bs->AlertPopup->ActiveSelf());
    EXPECT_EQ(input->BackDepth(), depth);
    ASSERT_TRUE(WaitForPlayerTurn());
    Pull({0, 1}, 1.5f);
    EXPECT_TRUE(bs->isAddedForce);
}

TEST_F(TableViewsTest, BannerWordsAndColourMarkers) {
    struct Case {
        const char* name;
        bool vsComputer;
        int side;
        const char* words;
    } cases[] = {
        {"YOU", true, 0, "YOUR TURN"},
        {"COMPUTER", true, 1, "COMPUTER'S TURN"},
        {"YOU", false, 0, "YOUR TURN"},
        {"OPPONENT", false, 1, "OPPONENT'S TURN"},
        {"PLAYER 1", false, 0, "PLAYER 1'S TURN"},
        {"PLAYER 2", false, 1, "PLAYER 2'S TURN"},
        {"", false, 1, "TOP'S TURN"},
        // Online, the guest's own seat is the top one, and the host's the other player's.
        {"YOU", false, 1, "YOUR TURN"},
        {"OPPONENT", false, 0, "OPPONENT'S TURN"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(scenes::TurnCue::BannerText(c.name, c.vsComputer, c.side), c.words) << c.name << c.side;

    for (GameMode mode : {GameMode::Disc, GameMode::Carrom, GameMode::FreeStyle}) {
        Begin(mode, true);
        Frames(1);
        engine::Object* banner = Cue()->banner;
        EXPECT_TRUE(banner->ActiveSelf()) << GameModeName(mode);
        EXPECT_EQ(banner->GetComponentInChildren<engine::Text>()->text, "YOUR TURN");
        engine::Image* light = E().Find("Player1")->GetComponentInChildren<scenes::SeatColour>(true)->marker;
        engine::Image* dark = E().Find("Player2")->GetComponentInChildren<scenes::SeatColour>(true)->marker;
        if (mode == GameMode::FreeStyle) {
            EXPECT_FALSE(light->GetObject().ActiveSelf()) << "in FreeStyle both colours score for both";
            EXPECT_FALSE(dark->GetObject().ActiveSelf());
        } else {
            EXPECT_EQ(light->sprite, Piece("White1")->GetObject().GetComponent<engine::Image>()->sprite);
            EXPECT_EQ(dark->sprite, Piece("Black1")->GetObject().GetComponent<engine::Image>()->sprite);
        }
        if (mode == GameMode::Carrom) {
            Seconds(0.3);
            Shot("screenshot-turn-banner.png");
        }
        Seconds(1.6);
        EXPECT_FALSE(banner->ActiveSelf()) << "the banner goes after a moment";
    }
}

TEST_F(TableViewsTest, ATimedOutTurnSaysSoInAToast) {
    Begin(GameMode::Disc, false);
    engine::Object* toast = Cue()->toast;
    EXPECT_FALSE(toast->ActiveSelf());
    // A match between two players is needed, since turns against the computer are not timed. The
    // limit of 30 leaves room beyond the 20 seconds a turn lasts.
    ASSERT_TRUE(RunUntil([&] { return bs->turnsTimedOut == 1; }, 30));
    Frames(2);
    EXPECT_TRUE(toast->ActiveSelf());
    // Searches for a part of the text, so the rest of the toast's wording may change without
    // breaking the test.
    EXPECT_NE(toast->GetComponentInChildren<engine::Text>()->text.find("TIME UP"), std::string::npos);
}

TEST_F(TableViewsTest, TurnSecondsFromTheBar) {
    struct Row {
        const char* what;
        float fill;
        int seconds;
    };
    const float tick = 0.0025f, every = 0.05f;
    const Row rows[] = {
        {.what = "a full bar is the whole turn", .fill = 1.0f, .seconds = 20},
        {.what = "one tick gone is still the 20th second", .fill = 1.0f - tick, .seconds = 20},
        {.what = "a whole second gone", .fill = 1.0f - 20 * tick, .seconds = 19},
        {.what = "the last tick", .fill = tick, .seconds = 1},
        {.what = "empty", .fill = 0, .seconds = 0},
        {.what = "below empty", .fill = -tick, .seconds = 0},
    };
    for (const Row& r : rows)
        EXPECT_EQ(scenes::TurnClock::SecondsLeft(r.fill, tick, every), r.seconds) << r.what;
    // The fill as the board's ticks leave it, summed in floats: every whole second is shown once.
    float fill = 1.0f;
    for (int t = 1; t <= 400; ++t) {
        fill -= tick;
        if (t % 20 == 0) {
            EXPECT_EQ(scenes::TurnClock::SecondsLeft(fill, tick, every), 20 - t / 20) << t;
        }
    }
}

// In a two-player match the seconds stand at the bar of the side that plays;
// against the computer there is no clock and no number.
TEST_F(TableViewsTest, TheTwoPlayerClockShowsItsSeconds) {
    Begin(GameMode::Carrom, false);
    engine::Text* bottom = E().Find("Player1")->Find("TurnSeconds")->GetComponent<engine::Text>();
    engine::Text* top = E().Find("Player2")->Find("TurnSeconds")->GetComponent<engine::Text>();
    Frames(1);
    EXPECT_TRUE(bottom->GetObject().ActiveSelf());
    EXPECT_FALSE(top->GetObject().ActiveSelf()) << "only the side that plays";
    EXPECT_EQ(bottom->text, "20");
    Seconds(7.5);
    EXPECT_EQ(bottom->text, "13");
    Shot("screenshot-turn-seconds.png");
    GiveTurnTo(1);
    Frames(1);
    EXPECT_FALSE(bottom->GetObject().ActiveSelf());
    EXPECT_TRUE(top->GetObject().ActiveSelf());
    EXPECT_EQ(top->text, "20");

    Begin(GameMode::Carrom, true);
    Seconds(2);
    EXPECT_FALSE(E().FindComponent<scenes::TurnClock>()->text->GetObject().ActiveSelf())
        << "no clock against the computer";
}

// Two people on one device: the winner pop-up names the seat that won, and
// its score line both seats.
TEST_F(TableViewsTest, ATwoPlayerWinnerIsNamedBySeat) {
    Begin(GameMode::Disc, false);
    CreditToTray(0, Coins("White", 1, 3));
    CreditToTray(1, Coins("Black", 1, 9));
    bs->displayWinner();
    Seconds(1.0);
    ASSERT_TRUE(bs->WinnerPopup->ActiveSelf());
    EXPECT_EQ(WonText(), "CONGRATULATIONS PLAYER 2 WON");
    EXPECT_EQ(E().Find("ScoreLine")->GetComponent<engine::Text>()->text, "PLAYER 1  3 : 9  PLAYER 2");
    Shot("screenshot-two-player-winner.png");
}

TEST_F(TableViewsTest, TheQueenCardsWords) {
    using rules::QueenNews;
    struct Row {
        QueenNews news;
        GameMode mode;
        bool computerShot;
        const char* words;
    };
    const Row rows[] = {
        {QueenNews::WaitsForCover, GameMode::Carrom, false,
         "Cover the queen: pocket one of yours on your next shot"},
        {QueenNews::WaitsForCover, GameMode::FreeStyle, false,
         "Cover the queen: pocket any piece on your next shot"},
        {QueenNews::WaitsForCover, GameMode::Carrom, true,
         "The computer must cover the queen on its next shot"},
        {QueenNews::Covered, GameMode::Carrom, true, "Queen covered: she is won"},
        {QueenNews::Covered, GameMode::FreeStyle, false, "Queen covered: 50 points won"},
        {QueenNews::BackToCentre, GameMode::Carrom, false, "Not covered: the queen goes back to the centre"},
        {QueenNews::None, GameMode::Carrom, false, ""},
    };
    for (const Row& r : rows) EXPECT_EQ(scenes::QueenHint::Words(r.news, r.mode, r.computerShot), r.words);
}

// The queen's card and the foul's reason as a player sees them (written out
// with CARROM_SHOT_DIR).
TEST_F(TableViewsTest, TheQueenCardAndTheFoulReasonOverTheTable) {
    Begin(GameMode::Carrom, false);
    ASSERT_NO_FATAL_FAILURE(DropInAShot({"Queen"}));
    ASSERT_TRUE(WaitForPlayerTurn());
    Seconds(0.5);
    engine::Object* card = E().FindComponent<scenes::QueenHint>()->card;
    ASSERT_TRUE(card->ActiveSelf());
    EXPECT_EQ(card->Find("Text")->GetComponent<engine::Text>()->text,
              "Cover the queen: pocket one of yours on your next shot");
    Shot("screenshot-queen-hint.png");

    Seconds(1.0);  // the turn banner has gone
    ASSERT_NO_FATAL_FAILURE(DropInAShot({}, true));
    Seconds(0.35);
    ASSERT_TRUE(Foul()->FoulObj->ActiveSelf());
    EXPECT_EQ(Foul()->FoulObj->Find("ReasonStrip/Reason")->GetComponent<engine::Text>()->text,
              "STRIKER POCKETED");
    EXPECT_EQ(card->Find("Text")->GetComponent<engine::Text>()->text,
              "Not covered: the queen goes back to the centre");
    Shot("screenshot-foul-reason.png");
}

TEST_F(TableViewsTest, TheGestureHintShowsOnTheFirstMatchOnly) {
    auto& prefs = engine::Preferences::Instance();
    hintOnOpen = true;
    // Resets the stored mark before the match opens, because an earlier run may have left it at 1
    // and the hint would then stay away.
    prefs.SetInt(scenes::TurnCue::kHintKey, 0);
    Begin(GameMode::Disc, true);
    Frames(1);
    engine::Object* hint = Cue()->hint;
    EXPECT_TRUE(hint->ActiveSelf()) << "first match: the hint shows";
    Seconds(0.4);
    Shot("screenshot-first-match-hint.png");
    // Read before any shot is made, which proves that the mark is stored when the hint appears and
    // not when it closes.
    EXPECT_EQ(prefs.GetInt(scenes::TurnCue::kHintKey, 0), 1) << "and is remembered at once";
    // It lies over the table without holding it: the first shot fires and closes it.
    Pull({0, 1}, 1.5f);
    EXPECT_TRUE(bs->isAddedForce);
    Seconds(0.5);
    EXPECT_FALSE(hint->ActiveSelf());

    Begin(GameMode::Carrom, true);
    // Waits a full second, so a hint that came up late would be caught too.
    Seconds(1);
    EXPECT_FALSE(Cue()->hint->ActiveSelf()) << "never again once stored";
}

TEST_F(TableViewsTest, WinnerPopUpShowsTheScoreAndRuleSet) {
    EXPECT_EQ(scenes::WinnerSummary::ScoreLine("YOU", "COMPUTER", 9, 4), "YOU  9 : 4  COMPUTER");
    EXPECT_EQ(scenes::WinnerSummary::RuleLine(static_cast<int>(GameMode::FreeStyle), 120),
              "FREESTYLE  ·  first to 120 points");
    EXPECT_NE(scenes::WinnerSummary::RuleLine(static_cast<int>(GameMode::Disc), 120).find("DISC"),
              std::string::npos);
    EXPECT_NE(scenes::WinnerSummary::RuleLine(static_cast<int>(GameMode::Carrom), 120).find("CARROM"),
              std::string::npos);

    struct Case {
        GameMode mode;
        bool bottomWins;
        const char* score;
    } cases[] = {
        {GameMode::Disc, true, "YOU  9 : 2  COMPUTER"},
        {GameMode::Carrom, false, "YOU  2 : 9  COMPUTER"},
        {GameMode::FreeStyle, true, "YOU  140 : 20  COMPUTER"},  // 7 light (20 each), 2 dark (10 each)
    };
    for (const Case& c : cases) {
        Begin(c.mode, true);
        bs->StopAllSequences();
        std::vector<int> light, dark;
        for (Tokan* t : bs->AllTokans) {
            if (t->GetObject().tag == tags::kBottomTokan) light.push_back(t->tableIndex);
            if (t->GetObject().tag == tags::kTopTokan) dark.push_back(t->tableIndex);
        }
        ASSERT_TRUE(StageMatch(*bs, [&](carrom::MatchState& s) {
            if (c.mode == GameMode::FreeStyle) {
                s.credits[0].assign(light.begin(), light.begin() + 7);
                s.credits[1].assign(dark.begin(), dark.begin() + 2);
                return;
            }
            const int win = c.bottomWins ? 0 : 1;
            const auto& winning = c.bottomWins ? light : dark;
            const auto& losing = c.bottomWins ? dark : light;
            s.credits[win].assign(winning.begin(), winning.begin() + 9);
            s.credits[1 - win].assign(losing.begin(), losing.begin() + 2);
        }));
        bs->isAddedForce = false;
        bs->updateScore();
        bs->displayWinner();
        Frames(1);
        ASSERT_TRUE(bs->WinnerPopup->ActiveSelf()) << GameModeName(c.mode);
        Seconds(1.0);
        Shot((std::string("screenshot-winner-") + GameModeName(c.mode) + (c.bottomWins ? "-win" : "-loss") +
              ".png")
                 .c_str());
        EXPECT_EQ(E().Find("ScoreLine")->GetComponent<engine::Text>()->text, c.score);
        auto* summary = bs->WinnerPopup->GetComponent<scenes::WinnerSummary>();
        EXPECT_EQ(summary->picture->sprite, c.bottomWins ? summary->winPicture : summary->lossPicture);
        EXPECT_EQ(summary->rays->ActiveSelf(), c.bottomWins) << "the turning glow is for a win";
        EXPECT_EQ(WonText(), c.bottomWins ? "CONGRATULATIONS YOU WON" : "Oooppss! YOU LOSE");
    }
}

TEST_F(TableViewsTest, ADropShowsItsPointsOverThePocket) {
    struct Case {
        GameMode mode;
        const char* tag;
        const char* text;
    } cases[] = {
        {GameMode::Disc, "BottomTokan", "+1"},       {GameMode::Carrom, "KingTokan", "QUEEN!"},
        {GameMode::FreeStyle, "BottomTokan", "+20"}, {GameMode::FreeStyle, "TopTokan", "+10"},
        {GameMode::FreeStyle, "KingTokan", "+50"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(scenes::PocketFx::PointsText(static_cast<int>(c.mode), c.tag), c.text) << c.tag;

    Begin(GameMode::Disc);
    ClearTableExcept({"White1"});
    Tokan* t = Piece("White1");
    bs->isAddedForce = true;  // a shot in motion, as after a release
    bs->table().BeginShot();
    Vector3 pocket = E().Find("Poket2")->Position();
    Place(t, pocket.XY() + (BoardCentre() - pocket.XY()).Normalized() * 0.08f);
    t->rg->SetVelocity((pocket.XY() - t->GetObject().Position().XY()).Normalized() * 2.0f);
    bs->table().MarkMoving(t->tableIndex);
    ASSERT_TRUE(RunUntil([&] { return !t->rg; }, 1));
    Frames(1);
    engine::Object* points = E().Find("Points");
    ASSERT_TRUE(points) << "no points rose over the pocket";
    EXPECT_EQ(points->GetComponent<engine::Text>()->text, "+1");
    EXPECT_LT(Vector3::Distance(points->Position(), pocket), 0.6f);
    Seconds(0.25);
    Shot("screenshot-drop-points.png");
    Seconds(1.5);
    EXPECT_FALSE(E().Find("Points")) << "the points fade and go";
}

TEST_F(TableViewsTest, AFastStrikerLeavesAShortTrailThatGoesWhenItStops) {
    Begin(GameMode::Disc, true);
    ClearTableExcept();
    Frames(2);
    Pull({0, 1}, 2.0f);
    ASSERT_TRUE(bs->isAddedForce);
    Frames(6);
    auto activeDots = [&] {
        int n = 0;
        for (engine::Object* c : E().Find("StrikerTrail")->Children()) n += c->ActiveSelf() ? 1 : 0;
        return n;
    };
    // With nothing drawing, no dot is placed; the trail is kept all the same
    // and shows in the first frame something draws.
    if (!shots) {
        EXPECT_EQ(activeDots(), 0);
        ASSERT_TRUE(engine::InstallOffscreenRenderer(E(), 540, 960));
    }
    Frames(1);
    EXPECT_GE(activeDots(), 4);
    ASSERT_TRUE(WaitForRest(12));
    Frames(12);
    EXPECT_EQ(activeDots(), 0);
}

TEST_F(TableViewsTest, TheSliderIsAThumbsTarget) {
    Begin(GameMode::Disc);
    engine::Slider* slider = bs->bottomSlider;
    engine::Image* knob = slider->handle->GetComponent<engine::Image>();
    engine::Image* band = slider->GetObject().GetComponent<engine::Image>();
    // Converts canvas units to pixels on a screen 540 wide. The 48 pixels asked of the knob are
    // thus about 9 percent of the screen's width.
    const float pxPerCanvas = 540.0f / scenes::kCanvasWidth;
    EXPECT_GE(knob->size.x * pxPerCanvas, 48.0f);
    EXPECT_GE(band->size.y, knob->size.y) << "the band is at least the knob's height";

    // A press well off the track line, inside the band, moves the striker.
    const float before = slider->Value();
    Vector3 track = slider->GetObject().Position();
    // The point is taken 1.5 to the right of the track's centre, so the value must rise. It is
    // converted to the screen first because the shift added next is in pixels.
    Vector2 at = Screen({track.x + 1.5f, track.y, 0});
    at.y += 26;  // pixels below the line (screen y grows downwards)
    input->PointerDown(at);
    Frames(1);
    input->PointerUp(at);
    Frames(1);
    // The press lies further out than half of a 48 pixel knob, which is 24, so the band around the
    // line has to take it. A band centred on the track must therefore be at least 52 pixels high.
    EXPECT_GT(slider->Value(), before + 0.1f) << "a press 26 px off the track did not move the slider";
}
