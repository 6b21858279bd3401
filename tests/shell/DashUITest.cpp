// The dashboard: rule set and opponent into GS, the mode pop-up's slide, the
// re-entry draws, the footer and the back button.
#include <algorithm>
#include <set>

#include "ShellFixture.h"
#include "app_state/MatchSetup.h"
#include "app_state/ToastHelper.h"
#include "carrom/BoardScript.h"
#include "computer/Computer.h"
#include "engine/Random.h"
#include "engine/ui/TextField.h"
#include "scenes/shell/MoreGamesRow.h"
#include "sdk/share/ShareSheet.h"
#include "shell/DashUI.h"
#include "shell/EquipmentsStore.h"
#include "shell/LevelChoice.h"
#include "shell/MoreGameRend.h"
#include "shell/RateRecord.h"
#include "shell/RateUs.h"
#include "shell/Settings.h"

namespace {
// Finds an event anywhere in the list, for when another one has been sent after it and back() no
// longer shows it.
bool Has(const std::vector<std::string>& v, const std::string& s) {
    return std::find(v.begin(), v.end(), s) != v.end();
}
}  // namespace

TEST_F(ShellTest, FirstDashboardAfterLaunchShowsNeitherPromptNorAdvert) {
    // One seed could miss both by luck. If the re-entry draws applied here, 16 numbers in 100
    // would prompt, and forty seeds without a prompt would be less than a one in a thousand
    // chance.
    for (uint64_t seed = 1; seed <= 40; ++seed) {
        Launch(seed);
        Load("Dashboard");
        ASSERT_NE(DashUI::Inst(), nullptr);
        EXPECT_EQ(RateUs::Inst(), nullptr) << "seed " << seed;
        EXPECT_EQ(ads->interstitials, 0) << "seed " << seed;
        // Loading the dashboard uses the flag up, so the next entry counts as a return and makes
        // its draws.
        EXPECT_FALSE(gs->fromSplash);
        EXPECT_EQ(ads->bannerDestroys, 1) << "the match's banner is hidden and destroyed";
        EXPECT_FALSE(DashUI::Inst()->ModePopup->ActiveSelf());
        EXPECT_EQ(DashUI::Inst()->Preloader->LocalScale(), engine::Vector3::Zero());
    }
}

TEST_F(ShellTest, ReEntryDrawsARateCheckOrAnInterstitialOnTheSeededSource) {
    int prompts = 0, adverts = 0, neither = 0;
    for (uint64_t seed = 1; seed <= 120; ++seed) {
        Launch(seed);
        gs->fromSplash = false;  // coming back from a match
        // A copy of the engine's generator, taken after Launch has seeded it and before Load draws
        // from it. Reading ahead on the copy leaves the original where it was, so a and b are the
        // numbers the dashboard is about to get. Any new draw on the shared source before these
        // two would shift them and break the test.
        engine::Random probe = E().GetRandom();
        const int a = probe.Range(0, 100);
        const int b = probe.Range(0, 100);
        Load("Dashboard");
        const bool prompted = RateUs::Inst() != nullptr;
        SCOPED_TRACE(testing::Message() << "seed " << seed << ": a " << a << ", b " << b);
        // The second number is decisive: b = 10 prompts whatever a is. With b = 50 the first
        // number counts, so a = 29 shows an interstitial and a = 30 shows nothing.
        EXPECT_EQ(prompted, b < 16) << "never rated: the rate check always prompts";
        EXPECT_EQ(ads->interstitials, b >= 16 && a < 30 ? 1 : 0) << "never both";
        if (prompted) {
            // The prompt hangs under the dashboard object, so it goes when the dashboard does.
            EXPECT_EQ(RateUs::Inst()->GetObject().Parent(), &DashUI::Inst()->GetObject());
            ++prompts;
        } else if (ads->interstitials) {
            ++adverts;
        } else {
            ++neither;
        }
    }
    // The three totals prove that the seeds reached every branch; otherwise the loop could pass
    // without ever testing one of them.
    EXPECT_GT(prompts, 0);
    EXPECT_GT(adverts, 0);
    EXPECT_GT(neither, 0);
}

TEST_F(ShellTest, ReEntryRateCheckReadsTheStoredRecord) {
    // A seed whose draw selects the rate check.
    uint64_t seed = 1;
    // Tries seeds in turn until the second number is below 16. The first number is drawn and
    // thrown away because the dashboard draws it first. This relies on Launch(seed) leaving the
    // engine's source in the same state as a new Random(seed).
    for (;; ++seed) {
        engine::Random probe(seed);
        probe.Range(0, 100);
        if (probe.Range(0, 100) < 16) break;
    }
    // Read once, so that the dates of all the cases are measured from the same moment. The rate
    // check itself goes by the real clock, which is why the dates are relative and far from any
    // limit.
    const auto now = raterecord::Clock::now();
    struct Case {
        const char* name;
        std::string date;
        bool prompt;
    };
    // A recent rating holds the prompt back, while an old one does not. A date that cannot be read
    // counts as no rating at all, so a damaged record leads to a prompt and not to silence for
    // good.
    const Case cases[] = {
        {"rated an hour ago", raterecord::FormatLocal(now - std::chrono::hours(1)), false},
        {"rated eight days ago", raterecord::FormatLocal(now - std::chrono::hours(24 * 8)), true},
        {"unreadable date", "last Tuesday", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Launch(seed);
        // The record has to be in place before Load, because entering the dashboard is what runs
        // the rate check.
        engine::Preferences::Instance().SetInt("rate", 1);
        engine::Preferences::Instance().SetString("rateDate", c.date);
        gs->fromSplash = false;
        Load("Dashboard");
        EXPECT_EQ(RateUs::Inst() != nullptr, c.prompt);
        // A low b rules the interstitial out even when the check then decides against prompting,
        // so the first case shows neither.
        EXPECT_EQ(ads->interstitials, 0);
    }
}

TEST_F(ShellTest, FreeStyleThenLocalStartsATwoPlayerFreeStyleMatch) {
    Launch(3);
    Load("Dashboard");
    // A starting count, since only the difference matters: the card and the Local button add one
    // tap each.
    int taps = Taps();
    Click("ModeFREESTYLE");
    EXPECT_EQ(gs->Mode, GameMode::FreeStyle);
    EXPECT_TRUE(DashUI::Inst()->ModePopup->ActiveSelf());
    // Long enough for the slide to finish; the position is exactly zero only at its end.
    Seconds(0.4);
    EXPECT_EQ(DashUI::Inst()->ModeBgPop->LocalPosition(), engine::Vector3::Zero()) << "slid in";
    Click("Local");
    EXPECT_EQ(Taps(), taps + 2);
    // The whole list is compared, which also shows that picking the rule set sends nothing by
    // itself. The event goes out once the opponent is known, and its name joins the two choices.
    EXPECT_EQ(events, std::vector<std::string>{"FreeStyleLocal"});
    EXPECT_FALSE(gs->isComputer);
    EXPECT_EQ(gs->player1Name, "PLAYER 1");
    EXPECT_EQ(gs->player2Name, "PLAYER 2");
    EXPECT_EQ(gs->NextScene, "Playing");
    // The button only names the next scene. The change happens in the following frame, so the
    // active scene and BoardScript are not looked at before it.
    Frames(1);
    EXPECT_EQ(E().ActiveScene(), "Playing");
    ASSERT_NE(BoardScript::Inst(), nullptr);
    EXPECT_EQ(gs->Mode, GameMode::FreeStyle) << "the match plays the chosen rule set";
    EXPECT_NE(BoardScript::Inst()->freeStylePointsRef->LocalScale(), engine::Vector3::Zero())
        << "the FreeStyle points legend is up";
}

// Two people on one device type their names on the mode pop-up; the names
// are kept for next time, and the computer's match stays YOU against it.
TEST_F(ShellTest, TwoPlayersNamesAreTypedOnTheModePopupAndKept) {
    Launch(3);
    Load("Dashboard");
    Click("ModeCARROM");
    Seconds(0.4);
    DashUI* dash = DashUI::Inst();
    ASSERT_NE(dash->Player1Field, nullptr);
    // The tap gives the field the focus, and typed text goes to the field that has it.
    Click(&dash->Player1Field->GetObject());
    // The space also ends the \x01 escape; a hexadecimal digit in its place would be read as part
    // of the number.
    input->TypeText("Asha\x01 Rao");  // the control character is not typed
    // Lets the first field take its text before the next tap moves the focus away.
    Frames(1);
    Click(&dash->Player2Field->GetObject());
    input->TypeText("Vikram");
    Frames(1);
    EXPECT_EQ(dash->Player1Field->value, "Asha Rao");
    Click("Local");
    EXPECT_EQ(gs->player1Name, "Asha Rao");
    EXPECT_EQ(gs->player2Name, "Vikram");
    Frames(1);
    ASSERT_NE(BoardScript::Inst(), nullptr);
    // The name is checked on the board as well as in gs, since the match builds its labels from
    // what the dashboard stored.
    EXPECT_EQ(BoardScript::Inst()->player2NameText->text, "Vikram");
    BoardScript::Inst()->onPlayingBtnClick("leave");
    Frames(1);

    // Back on the dashboard the fields hold them; one emptied is the default again.
    // (A dashboard entered again may open the rate-us prompt over itself: its
    // handlers are called directly from here on.)
    dash = DashUI::Inst();
    // Leaving the match loaded the dashboard anew, so the earlier pointer is dead and the instance
    // has to be fetched again.
    ASSERT_NE(dash, nullptr);
    dash->onModeButtonClick(static_cast<int>(GameMode::Disc));
    Seconds(0.4);
    EXPECT_EQ(dash->Player1Field->value, "Asha Rao");
    EXPECT_EQ(dash->Player2Field->value, "Vikram");
    // Only the second field is emptied, so the default must be filled in for that player alone
    // while the first name stays.
    dash->Player2Field->Clear();
    dash->onDashboardButtonClick("local");
    EXPECT_EQ(gs->player1Name, "Asha Rao");
    EXPECT_EQ(gs->player2Name, "PLAYER 2");
    Frames(1);
    ASSERT_NE(BoardScript::Inst(), nullptr);
    BoardScript::Inst()->onPlayingBtnClick("leave");
    Frames(1);

    dash = DashUI::Inst();
    ASSERT_NE(dash, nullptr);
    dash->onModeButtonClick(static_cast<int>(GameMode::Disc));
    Seconds(0.4);
    // The fields still hold what was typed, yet this path must not use it: the computer's match
    // sets both names itself.
    dash->onDashboardButtonClick("computer");
    EXPECT_EQ(gs->player1Name, "YOU") << "the names are for two people on one device";
    EXPECT_EQ(gs->player2Name, "COMPUTER");
}

TEST_F(ShellTest, EachRuleSetAndOpponentSendsItsEvent) {
    struct Case {
        const char* card;
        const char* button;
        const char* event;
        bool computer;
    };
    // Five of the six pairs of rule set and opponent. The sixth, FreeStyle with Local, has its own
    // test above.
    const Case cases[] = {{"ModeDISC", "Computer", "DiscComputer", true},
                          {"ModeCARROM", "Computer", "CarromComputer", true},
                          {"ModeDISC", "Local", "DiscLocal", false},
                          {"ModeCARROM", "Local", "CarromLocal", false},
                          {"ModeFREESTYLE", "Computer", "FreeStyleComputer", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.event);
        // The list is compared whole after the taps, so the event of the round before must be gone
        // first.
        events.clear();
        Launch(5);
        Load("Dashboard");
        Click(c.card);
        // The opponent buttons move with the pop-up, so the tap waits until the slide is over.
        Seconds(0.4);
        Click(c.button);
        EXPECT_EQ(events, std::vector<std::string>{c.event});
        EXPECT_EQ(gs->isComputer, c.computer);
        EXPECT_EQ(gs->player1Name, c.computer ? "YOU" : "PLAYER 1");
        EXPECT_EQ(gs->player2Name, c.computer ? "COMPUTER" : "PLAYER 2");
        Frames(1);
        EXPECT_EQ(E().ActiveScene(), "Playing");
    }
}

TEST_F(ShellTest, TheTwoAvatarsDifferAndTheLastIsNeverDrawn) {
    Launch(11);
    // Gathers the avatars of both seats. It counts distinct sprites, so the size check at the end
    // needs every entry of Avatars to be a different one.
    std::set<engine::SpritePtr> seen;
    for (int i = 0; i < 400; ++i) {
        SelectTableAvatars(*gs);
        // Stops at the first clash, as hundreds of further failures would add nothing.
        ASSERT_NE(gs->TableAvatar[0], gs->TableAvatar[1]);
        seen.insert(gs->TableAvatar[0]);
        seen.insert(gs->TableAvatar[1]);
    }
    // The two checks go together: the last avatar is missing, and the count of one less than the
    // list then means that no other is. Four hundred pairs give each avatar ample chances, and the
    // fixed seed makes the result the same on every run.
    EXPECT_EQ(seen.count(gs->Avatars.back()), 0u) << "the last avatar is never drawn";
    EXPECT_EQ(seen.size(), gs->Avatars.size() - 1) << "every other one is";
}

TEST_F(ShellTest, ClosingTheModePopupSlidesDownThenDeactivates) {
    Launch();
    Load("Dashboard");
    DashUI* dash = DashUI::Inst();
    dash->onModeButtonClick(1);
    Seconds(0.4);
    // Taken after opening, which may itself have played on this source, so the +1 belongs to the
    // closing alone.
    const int opened = dash->_popupSFX->PlayCount();
    Click("ModeClose");
    EXPECT_EQ(dash->_popupSFX->PlayCount(), opened + 1) << "the closing sound on the pop-up's own source";
    // Compares the clip itself, because the count would also rise if the wrong sound were played.
    EXPECT_EQ(dash->_popupSFX->LastPlayed(), gs->_Clips[SoundIndex(SoundId::PopUpCloses)].get());
    // Looks once in the middle of the slide and once after it. Deactivating the pop-up at the
    // click would hide the movement, so it has to stay active until it has arrived at the bottom.
    Seconds(0.1);
    EXPECT_TRUE(dash->ModePopup->ActiveSelf()) << "still sliding";
    Seconds(0.25);
    EXPECT_FLOAT_EQ(dash->ModeBgPop->LocalPosition().y, -700.0f);
    EXPECT_FALSE(dash->ModePopup->ActiveSelf());
    EXPECT_EQ(E().ActiveScene(), "Dashboard");
    EXPECT_TRUE(events.empty()) << "closing starts nothing";
}

TEST_F(ShellTest, FooterButtons) {
    Launch();
    Load("Dashboard");
    DashUI* dash = DashUI::Inst();
    // Pop-ups are made as children of the dashboard, so an unchanged count means that nothing was
    // opened or left behind.
    const size_t children = dash->GetObject().Children().size();

    int taps = Taps();
    dash->onFooterClick("leaderboard");
    EXPECT_EQ(Taps(), taps + 1) << "an unknown id only taps";
    // The event is sent before the id is matched to an action, in capitals, so even an id without
    // an action is reported.
    EXPECT_EQ(events.back(), "LEADERBOARD");
    EXPECT_EQ(dash->GetObject().Children().size(), children);
    EXPECT_TRUE(OpenedLinks().empty());

    // "equipments": a fresh copy of the store's own template under the dashboard, left by Esc.
    dash->onFooterClick("equipments");
    EXPECT_EQ(events.back(), "EQUIPMENTS");
    ASSERT_NE(EquipmentsStore::Inst(), nullptr);
    EXPECT_EQ(EquipmentsStore::Inst()->GetObject().Parent(), &dash->GetObject());
    PressEsc();
    // The store is not gone at once after Esc, so the test runs frames until the instance is null,
    // within a limit. The extra frame lets the destroyed object leave the child list before it is
    // counted.
    ASSERT_TRUE(RunUntil([] { return EquipmentsStore::Inst() == nullptr; }, 2));
    Frames(1);
    EXPECT_EQ(dash->GetObject().Children().size(), children);

    Click("Footer_rate");
    EXPECT_EQ(events.back(), "RATE");
    // Exactly one link also shows that the two buttons before it opened none.
    ASSERT_EQ(OpenedLinks().size(), 1u);
    EXPECT_EQ(OpenedLinks()[0].arg, gs->getShareRateUrl()) << "the store page, without the pop-up";
    EXPECT_EQ(RateUs::Inst(), nullptr);

    Click("Footer_setting");
    // Opening the settings sends a second event straight after the button's, so back() gives the
    // later one and the button's own has to be looked for in the list.
    EXPECT_EQ(events.back(), "Settings") << "SETTING, then the pop-up's own event";
    EXPECT_TRUE(Has(events, "SETTING"));
    ASSERT_NE(Settings::Inst(), nullptr);
    EXPECT_EQ(Settings::Inst()->GetObject().Parent(), &dash->GetObject());
}

// The maker's other games sit on the dashboard, each tile under its own name; a
// tap opens that game's store page and nothing else.
TEST_F(ShellTest, TheDashboardShowsTheMoreGamesTilesAndATapOpensThatGame) {
    Launch();
    Load("Dashboard");
    Frames(1);
    DashUI* dash = DashUI::Inst();
    const auto& tiles = scenes::MoreGameTiles();
    ASSERT_FALSE(tiles.empty());
    for (const scenes::MoreGameTile& t : tiles) {
        SCOPED_TRACE(t.name);
        // Tiles are found by object name, so the prefix and the game's name together must stay
        // unique in the scene.
        engine::Object* tile = E().Find("Tile " + t.name);
        ASSERT_NE(tile, nullptr);
        EXPECT_TRUE(tile->ActiveInHierarchy());
        EXPECT_TRUE(tile->IsChildOf(&dash->GetObject()));
        EXPECT_EQ(tile->GetComponent<MoreGameRend>()->NameText->text, t.name);
    }
    // Taps the second tile, not the first, so that tiles all wired to the same game would be
    // noticed.
    Click("Tile " + tiles[1].name);
    ASSERT_EQ(OpenedLinks().size(), 1u);
    // The desktop has no store app: the game's page on the store's web site.
    EXPECT_EQ(OpenedLinks()[0].program, "xdg-open");
    EXPECT_EQ(OpenedLinks()[0].arg, GS::StoreAppPagePrefix + "org.example.wordorchard");
    // The same pointer as before the tap: the dashboard was neither left nor loaded again.
    EXPECT_EQ(DashUI::Inst(), dash) << "the dashboard stays";
    EXPECT_EQ(ToastPlugin::ToastHelper::CurrentMessage(), "");
}

// With nothing on the machine to open a web page, a tap says so on screen.
TEST_F(ShellTest, AMoreGamesTileThatCannotOpenItsPageSaysSo) {
    Launch();
    Load("Dashboard");
    Frames(1);
    DashUI* dash = DashUI::Inst();
    // An opener that returns false plays the part of a machine without a browser. The toast
    // depends on this result, so a failed start must be passed back to the tile.
    engine::AppServices::SetOpenerForTests([](const std::string&, const std::string&) { return false; });
    const scenes::MoreGameTile& t = scenes::MoreGameTiles()[0];
    Click("Tile " + t.name);
    EXPECT_EQ(ToastPlugin::ToastHelper::CurrentMessage(),
              "No app on this device can open the store page of " + t.name + ".");
    EXPECT_EQ(DashUI::Inst(), dash);

    // A tile whose link names no game is refused before anything is started.
    engine::AppServices::SetOpenerForTests(&RecordOpen);
    // The link keeps its usual form and lacks only the id, so what gets it refused is the missing
    // game and not an unknown scheme.
    E().Find("Tile " + t.name)->GetComponent<MoreGameRend>()->Anroid_URL = "market://details?id=";
    Seconds(3);  // the first toast goes
    Click("Tile " + t.name);
    // The recording opener is back in place, so an empty list proves that no program was started,
    // not merely that one failed.
    EXPECT_TRUE(OpenedLinks().empty());
    EXPECT_EQ(ToastPlugin::ToastHelper::CurrentMessage(),
              "Sorry, the store page of " + t.name + " cannot be opened.");
    EXPECT_EQ(DashUI::Inst(), dash);
}

TEST_F(ShellTest, InviteHandsSubjectTextAndIconToTheComposerElseTheClipboard) {
    Launch();
    Load("Dashboard");
    std::vector<std::string> argv;
    // Keeps the arguments and reports success, so the sheet takes the composer as started and has
    // no reason to fall back.
    engine::ShareSheet::SetLauncherForTests([&](const std::vector<std::string>& a) {
        argv = a;
        return true;
    });
    std::string clipboard;
    engine::ShareSheet::SetClipboardForTests([&](const std::string& t) {
        clipboard = t;
        return true;
    });
    // Name and version are joined without a space, just as the sheet is expected to send them.
    const std::string subject = engine::AppServices::ProductName() + engine::AppServices::Version();
    const std::string text = gs->_shareTxt + "\n " + gs->getShareRateUrl();

    DashUI::Inst()->onFooterClick("invite");
    EXPECT_EQ(events.back(), "INVITE");
    // Each value is an argument of its own, so the line break and spaces in the text need no
    // quoting. The bare mailto: comes last and leaves the recipient for the player to fill in.
    const std::vector<std::string> expected{"xdg-email", "--subject", subject,          "--body",
                                            text,        "--attach",  gs->GameIconPath, "mailto:"};
    EXPECT_EQ(argv, expected);
    EXPECT_TRUE(clipboard.empty());

    // Now the start fails, which is the one condition for using the clipboard.
    engine::ShareSheet::SetLauncherForTests([](const std::vector<std::string>&) { return false; });
    DashUI::Inst()->onFooterClick("invite");
    // The clipboard holds a single text, so the subject becomes its first line.
    EXPECT_EQ(clipboard, subject + "\n" + text);
    EXPECT_NE(ToastPlugin::ToastHelper::CurrentMessage().find("clipboard"), std::string::npos)
        << ToastPlugin::ToastHelper::CurrentMessage();
    // The clipboard hook holds a reference to a local of this test, so it must be removed before
    // the test returns. Passing null does that for both hooks.
    engine::ShareSheet::SetLauncherForTests(nullptr);
    engine::ShareSheet::SetClipboardForTests(nullptr);
}

TEST_F(ShellTest, EscClosesTheTopPopupAndOnTheBareDashboardAsksWhetherToQuit) {
    Launch();
    Load("Dashboard");
    DashUI* dash = DashUI::Inst();

    dash->onModeButtonClick(0);
    Seconds(0.4);
    PressEsc();
    // Closing ends with a slide, and the pop-up turns inactive only when that is over, so checking
    // right after Esc would be too early.
    Seconds(0.4);
    EXPECT_FALSE(dash->ModePopup->ActiveSelf()) << "Esc closed the mode pop-up";
    // One Esc is spent on one layer: the pop-up takes it, and the dashboard beneath must not ask
    // its question for the same press.
    EXPECT_FALSE(dash->QuitPopup->ActiveSelf());

    dash->onFooterClick("setting");
    Seconds(0.4);
    PressEsc();
    Seconds(0.4);
    EXPECT_EQ(Settings::Inst(), nullptr) << "Esc closed the settings";
    EXPECT_FALSE(dash->QuitPopup->ActiveSelf());

    PressEsc();
    Seconds(0.4);
    EXPECT_TRUE(dash->QuitPopup->ActiveSelf()) << "nothing open: the quit question";
    PressEsc();
    Seconds(0.4);
    EXPECT_FALSE(dash->QuitPopup->ActiveSelf()) << "a second Esc takes the question back";
    // Esc can open and withdraw the question but never answers it; quitting needs the button, as
    // the last step shows.
    EXPECT_FALSE(E().QuitRequested());

    PressEsc();
    Seconds(0.4);
    Click("Quit");
    EXPECT_TRUE(E().QuitRequested());
}

TEST_F(ShellTest, TheLevelChoiceReachesTheMatchAndSurvivesARestart) {
    // A button is lit when its image shows the component's chosenSprite. Everything is looked up
    // by name on each call because the second launch builds new objects.
    auto lit = [this](const char* button) {
        const auto* choice = E().Find("LevelChoice")->GetComponent<LevelChoice>();
        const auto* image = E().Find(button)->GetComponent<engine::Image>();
        return image->sprite == choice->chosenSprite;
    };
    Launch(5);
    Load("Dashboard");
    Click("ModeCARROM");
    Seconds(0.4);
    EXPECT_TRUE(lit("LevelNORMAL")) << "the Normal computer is the default";
    EXPECT_FALSE(lit("LevelHARD"));
    // Two levels are tapped in turn, so the first has to go dark again when the second is chosen.
    Click("LevelEASY");
    Click("LevelHARD");
    EXPECT_EQ(gs->computerLevel, ComputerLevel::Hard);
    EXPECT_TRUE(lit("LevelHARD"));
    EXPECT_FALSE(lit("LevelEASY")) << "one level is lit at a time";
    EXPECT_FALSE(lit("LevelNORMAL"));
    Click("Computer");
    Frames(1);
    ASSERT_EQ(E().ActiveScene(), "Playing");
    ASSERT_NE(Computer::Inst(), nullptr);
    // Read from the running match, since a right value in gs would not prove that the computer
    // took it over.
    EXPECT_EQ(Computer::Inst()->levels[1], ComputerLevel::Hard) << "the match's computer plays the choice";

    // Quit (the preferences are written), launch again.
    gs->SaveData();
    // Reading the preferences back makes the second launch depend on what SaveData stored and not
    // on values still in memory.
    engine::Preferences::Instance().Reload();
    Launch(6);
    EXPECT_EQ(gs->computerLevel, ComputerLevel::Hard);
    Load("Dashboard");
    // A different rule set from the first time, so the level is shown to belong to the player and
    // not to one card.
    Click("ModeDISC");
    Seconds(0.4);
    EXPECT_TRUE(lit("LevelHARD"));
    EXPECT_FALSE(lit("LevelNORMAL"));
    // A bad number bound to a level button is ignored.
    E().Find("LevelChoice")->GetComponent<LevelChoice>()->onLevelClick(7);
    // Seven is outside the three levels; the choice made earlier stays as it was.
    EXPECT_EQ(gs->computerLevel, ComputerLevel::Hard);
}
