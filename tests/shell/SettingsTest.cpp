// The settings pop-up: switches and their pictures, the tap before the sound
// goes off, rating online and offline from both screens, the feedback link,
// and the closing slide before the pop-up goes.
#include "ShellFixture.h"
#include "app_state/MatchSetup.h"
#include "app_state/ToastHelper.h"
#include "carrom/BoardScript.h"
#include "scenes/carrom/TableViews.h"
#include "sdk/share/ShareSheet.h"
#include "shell/DashUI.h"
#include "shell/RateUs.h"
#include "shell/Settings.h"
#include "shell/StatisticsPage.h"

namespace {

// The fixture offers two ways to the settings pop-up, the dashboard's footer and the match's own
// button, and the tests check what it does from there. Both helpers launch a fresh engine, so gs,
// ads and the screens of an earlier opening are replaced, and both step 0.4 s so the slide-in is
// over before a test clicks. The pointer they return is good only until the pop-up closes or the
// next launch. Results are read from gs, the recorded links and events, and the counting advert
// network.
class SettingsTest : public ShellTest {
protected:
    Settings* OpenOnDashboard() {
        Launch();
        Load("Dashboard");
        DashUI::Inst()->onFooterClick("setting");
        Seconds(0.4);
        return Settings::Inst();
    }
    Settings* OpenInMatch() {
        Launch();
        // A player who has seen the first match's gesture hint: no hint over the board.
        engine::Preferences::Instance().SetInt(scenes::TurnCue::kHintKey, 1);
        // Needs the gs that Launch has just made, and comes before the load so the match scene
        // starts with its mode already chosen.
        PrepareMatch(*gs, GameMode::Disc, false);
        Load("Playing");
        BoardScript::Inst()->onPlayingBtnClick("setting");
        Seconds(0.4);
        return Settings::Inst();
    }
};

}  // namespace

TEST_F(SettingsTest, OpensWithTheVersionTheSwitchesAndItsOwnSound) {
    Settings* s = OpenOnDashboard();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->versionNumber->text, "Version : " + engine::AppServices::Version());
    EXPECT_EQ(s->soundImage->sprite, s->toggleSprite[0]);
    EXPECT_EQ(s->vibrateImage->sprite, s->toggleSprite[0]);
    EXPECT_EQ(s->popup->LocalPosition(), engine::Vector3::Zero()) << "slid in";
    // The pop-up plays through its own source, not gs->SFX, so Taps() does not count this sound.
    EXPECT_EQ(s->_popupSFX->LastPlayed(), gs->_Clips[SoundIndex(SoundId::PopUpOpens)].get());
    // The whole list is compared, so a further event from the launch or the dashboard would fail
    // here too, as would the other order.
    EXPECT_EQ(events, (std::vector<std::string>{"SETTING", "Settings"}));
}

TEST_F(SettingsTest, TheTapSoundsBeforeSoundGoesOffAndTheSwitchPicturesFollow) {
    Settings* s = OpenOnDashboard();
    // Later checks are relative to this count, as opening the pop-up may already have played
    // something on gs->SFX.
    int taps = Taps();
    Click("SOUNDSwitch");
    EXPECT_EQ(Taps(), taps + 1) << "switching off still sounds the tap";
    EXPECT_FALSE(gs->isSound);
    EXPECT_TRUE(gs->SFX->mute);
    EXPECT_EQ(s->soundImage->sprite, s->toggleSprite[1]);
    // A direct request while muted: the play count must stay put, which shows that the sound is
    // not played at all.
    gs->PlaySFX(SoundId::ButtonTap);
    EXPECT_EQ(Taps(), taps + 1) << "later menu sounds are silent";

    Click("SOUNDSwitch");
    EXPECT_EQ(Taps(), taps + 1) << "switching on does not";
    EXPECT_TRUE(gs->isSound);
    EXPECT_FALSE(gs->SFX->mute);
    EXPECT_EQ(s->soundImage->sprite, s->toggleSprite[0]);

    Click("VIBRATIONSwitch");
    EXPECT_FALSE(gs->isVibrate);
    EXPECT_EQ(s->vibrateImage->sprite, s->toggleSprite[1]);
    EXPECT_EQ(s->soundImage->sprite, s->toggleSprite[0]) << "one switch at a time";
    Click("VIBRATIONSwitch");
    EXPECT_TRUE(gs->isVibrate);
    EXPECT_EQ(s->vibrateImage->sprite, s->toggleSprite[0]);
}

TEST_F(SettingsTest, TheAimGuideSwitchIsOnAtFirstAndKeptOnceTurnedOff) {
    Settings* s = OpenInMatch();
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(gs->isAimGuide) << "on for a new player";
    EXPECT_EQ(s->aimGuideImage->sprite, s->toggleSprite[0]);
    Click("AIM GUIDESwitch");
    EXPECT_FALSE(gs->isAimGuide);
    EXPECT_EQ(s->aimGuideImage->sprite, s->toggleSprite[1]);
    EXPECT_EQ(s->soundImage->sprite, s->toggleSprite[0]) << "one switch at a time";
    // The false value is saved, then the field is set to true in memory, so LoadData can only
    // bring back false by reading what was stored.
    gs->SaveData();
    gs->isAimGuide = true;
    gs->LoadData();
    EXPECT_FALSE(gs->isAimGuide) << "read back from the preferences";
    Click("AIM GUIDESwitch");
    EXPECT_TRUE(gs->isAimGuide);
}

TEST_F(SettingsTest, OpenedWithSoundOffShowsTheOffPicture) {
    Launch();
    // Set between the launch and the opening, which is why OpenOnDashboard is not used: the pop-up
    // has to pick its picture from the state it finds, without a switch being pressed. One frame
    // is enough, as the picture must be right before the slide ends.
    gs->isSound = false;
    Load("Dashboard");
    DashUI::Inst()->onFooterClick("setting");
    Frames(1);
    ASSERT_NE(Settings::Inst(), nullptr);
    EXPECT_EQ(Settings::Inst()->soundImage->sprite, Settings::Inst()->toggleSprite[1]);
    EXPECT_EQ(Settings::Inst()->vibrateImage->sprite, Settings::Inst()->toggleSprite[0]);
}

TEST_F(SettingsTest, RateOpensTheStoreOnlineAndTheRateUsPopupOfflineUnderTheLiveScreen) {
    struct Case {
        const char* name;
        bool inMatch, offline;
    };
    for (const Case c : {Case{"dashboard, online", false, false}, Case{"dashboard, offline", false, true},
                         Case{"match, online", true, false}, Case{"match, offline", true, true}}) {
        SCOPED_TRACE(c.name);
        // The list is static and outlives each engine, so links from the case before would
        // otherwise be counted.
        OpenedLinks().clear();
        Settings* s = c.inMatch ? OpenInMatch() : OpenOnDashboard();
        ASSERT_NE(s, nullptr);
        engine::AppServices::SetForcedOffline(c.offline);
        s->onSettingsBtn("rate");
        Frames(1);
        if (!c.offline) {
            ASSERT_EQ(OpenedLinks().size(), 1u);
            EXPECT_EQ(OpenedLinks()[0].arg, gs->getShareRateUrl());
            EXPECT_EQ(RateUs::Inst(), nullptr);
        } else {
            EXPECT_TRUE(OpenedLinks().empty());
            ASSERT_NE(RateUs::Inst(), nullptr);
            // The rating pop-up hangs under the live screen's own object, the board in a match and
            // the dashboard otherwise. The settings opened in a match are a sibling of the board
            // instead.
            engine::Object* expected =
                c.inMatch ? &BoardScript::Inst()->GetObject() : &DashUI::Inst()->GetObject();
            EXPECT_EQ(RateUs::Inst()->GetObject().Parent(), expected);
        }
        // The forced state is not part of the engine, so a new launch would not undo it for the
        // next case.
        engine::AppServices::SetForcedOffline(false);
    }
}

TEST_F(SettingsTest, FeedbackAndMoreGamesLinks) {
    Settings* s = OpenOnDashboard();
    EXPECT_EQ(Settings::FeedbackLink(),
              "mailto:" + Settings::SupportEmail + "?subject=Carrom%20Feedback&body=My%20Feedback");
    Click("Link_feedback");
    Click("Link_moregames");
    ASSERT_EQ(OpenedLinks().size(), 2u);
    EXPECT_EQ(OpenedLinks()[0].arg, Settings::FeedbackLink());
    EXPECT_EQ(OpenedLinks()[1].arg, gs->getSTORELink());
    ASSERT_NE(s, nullptr);

    struct Case {
        const char* in;
        const char* out;
    };
    // A space becomes %20 and not a plus, so a real plus has to become %2B. Escaping goes byte by
    // byte: the accented letter is two bytes in UTF-8, C3 and A9, and gives %C3%A9.
    for (const Case c : {Case{"Carrom Feedback", "Carrom%20Feedback"}, Case{"a+b c", "a%2Bb%20c"},
                         Case{"two  spaces", "two%20%20spaces"},
                         Case{"caf\xc3\xa9 & co", "caf%C3%A9%20%26%20co"}, Case{"", ""}}) {
        EXPECT_EQ(Settings::MyEscapeURL(c.in), c.out) << c.in;
    }
}

TEST_F(SettingsTest, CloseSlidesOutAndOnlyThenDestroysThePopup) {
    Settings* s = OpenOnDashboard();
    ASSERT_NE(s, nullptr);
    // A Ref turns empty when its object is destroyed, so it can be asked after the slide, when s
    // itself would dangle.
    engine::Ref<engine::Object> popup(&s->GetObject());
    const int sounds = s->_popupSFX->PlayCount();
    Click("SettingsClose");
    EXPECT_EQ(s->_popupSFX->PlayCount(), sounds + 1);
    EXPECT_EQ(s->_popupSFX->LastPlayed(), gs->_Clips[SoundIndex(SoundId::PopUpCloses)].get());
    s->onSettingsBtn("close");  // a second press while sliding changes nothing
    // With the 0.15 s further down this brackets the slide: still going about 0.2 s after the
    // press, over by about 0.37 s.
    Seconds(0.2);
    ASSERT_TRUE(popup) << "still sliding out";
    EXPECT_LT(s->popup->LocalPosition().y, 0.0f);
    Seconds(0.15);
    EXPECT_FALSE(popup) << "gone once the slide is over";
    EXPECT_EQ(Settings::Inst(), nullptr);
    // Closing asks for an advert only by chance, so none or one is right; two would mean the
    // second press had counted as well.
    EXPECT_LE(ads->interstitials, 1);
}

TEST_F(SettingsTest, TheCloseInterstitialComesAboutThirtyTimesInAHundred) {
    int adverts = 0;
    constexpr int kRuns = 100;
    for (int i = 0; i < kRuns; ++i) {
        // Each run has its own seed, 1 to 100, and a new counting network that starts at zero, so
        // adding its count takes in each closing once.
        Launch(static_cast<uint64_t>(i + 1));
        Load("Dashboard");
        DashUI::Inst()->onFooterClick("setting");
        Seconds(0.4);
        Settings::Inst()->onSettingsBtn("close");
        Seconds(0.4);
        adverts += ads->interstitials;
    }
    // Passes with 16 to 44 adverts. At a chance of 0.3 the spread over 100 runs is about 4.6, so
    // the band reaches some three spreads either side of 30.
    EXPECT_GT(adverts, 15);
    EXPECT_LT(adverts, 45);
}

TEST_F(SettingsTest, TheMatchSettingsButtonOpensTheSamePopupOverTheBoard) {
    Settings* s = OpenInMatch();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->GetObject().Parent(), BoardScript::Inst()->GetObject().Parent());
    PressEsc();
    Seconds(0.4);
    EXPECT_EQ(Settings::Inst(), nullptr) << "Esc closes the settings first";
    EXPECT_FALSE(BoardScript::Inst()->AlertPopup->ActiveSelf());
    PressEsc();
    EXPECT_TRUE(BoardScript::Inst()->AlertPopup->ActiveSelf()) << "then the match's own question";
}

namespace {
// Stands in for a platform that has no program for the link; RecordOpen, set by the fixture,
// reports success instead.
bool NothingOpens(const std::string&, const std::string&) {
    return false;
}
}  // namespace

TEST_F(SettingsTest, FeedbackWithoutAMailProgramShowsTheAddressAndPutsItOnTheClipboard) {
    Settings* s = OpenOnDashboard();
    ASSERT_NE(s, nullptr);
    EXPECT_FALSE(s->feedbackNote->GetObject().ActiveSelf()) << "nothing to say before the tap";
    std::vector<std::string> clipboard;
    engine::ShareSheet::SetClipboardForTests([&clipboard](const std::string& text) {
        clipboard.push_back(text);
        return true;
    });
    engine::AppServices::SetOpenerForTests(&NothingOpens);
    Click("Link_feedback");
    // The hook holds a reference to the local list, so it is taken out before the list goes out of
    // scope.
    engine::ShareSheet::SetClipboardForTests(nullptr);
    EXPECT_EQ(clipboard, std::vector<std::string>{Settings::SupportEmail});
    // Checks the parents as well as the note's own flag, so the note is really on screen.
    ASSERT_TRUE(s->feedbackNote->GetObject().ActiveInHierarchy());
    EXPECT_NE(s->feedbackNote->text.find(Settings::SupportEmail), std::string::npos) << s->feedbackNote->text;
    EXPECT_NE(s->feedbackNote->text.find("clipboard"), std::string::npos);
    EXPECT_FALSE(s->versionNumber->GetObject().ActiveInHierarchy())
        << "the note takes the version line's place";
    EXPECT_EQ(ToastPlugin::ToastHelper::CurrentMessage(), "") << "the note says it; no toast over it";
}

TEST_F(SettingsTest, RateUsAndTheStatisticsTakeTheSettingsPlaceWithOneCloseButton) {
    struct Case {
        const char* name;
        const char* button;
        const char* close;
    };
    for (const Case c : {Case{"offline rating", "Link_rate", "RateUsClose"},
                         Case{"statistics", "Link_statistics", "StatisticsClose"}}) {
        SCOPED_TRACE(c.name);
        OpenOnDashboard();
        // Offline makes the rating button open its pop-up instead of the store; the statistics
        // case runs under the same setting.
        engine::AppServices::SetForcedOffline(true);
        // Taken before the click, because an ordinary close of the settings may bring an advert
        // and this way out must not.
        const int adverts = ads->interstitials;
        Click(c.button);
        // Long enough for the settings to slide out and the new page to come in.
        Seconds(1.2);
        engine::AppServices::SetForcedOffline(false);
        EXPECT_EQ(Settings::Inst(), nullptr) << "the settings made way";
        EXPECT_EQ(E().Find("SettingsClose"), nullptr);
        EXPECT_NE(E().Find(c.close), nullptr);
        EXPECT_EQ(ads->interstitials, adverts) << "no advert on the way to another page";
        // Esc closes the page, and the dashboard is left as it was.
        PressEsc();
        Seconds(1.2);
        EXPECT_EQ(E().Find(c.close), nullptr);
        EXPECT_EQ(RateUs::Inst(), nullptr);
        EXPECT_EQ(StatisticsPage::Inst(), nullptr);
        EXPECT_NE(DashUI::Inst(), nullptr);
        // The one key press must not also reach the dashboard, where Esc raises the quit question.
        EXPECT_FALSE(DashUI::Inst()->QuitPopup->ActiveSelf());
    }
}
