// The app's screens as a player sees them: splash, dashboard, mode pop-up,
// settings and rate-us, each fully in. With CARROM_SHOT_DIR set, each is also
// written there as a picture to look at.
#include <cstdlib>

#include "ShellFixture.h"
#include "backends/render/SdlRenderer.h"
#include "engine/ui/TextField.h"
#include "shell/DashUI.h"
#include "shell/RateUs.h"
#include "shell/Settings.h"
#include "shell/SplashUI.h"

namespace {
void Shot(engine::SdlRenderer* r, const char* name) {
    if (r) r->SaveScreenshot(std::string(std::getenv("CARROM_SHOT_DIR")) + "/" + name);
}
}  // namespace

TEST_F(ShellTest, TheAppScreensOnScreen) {
    Launch(2);
    engine::SdlRenderer* r =
        std::getenv("CARROM_SHOT_DIR") ? engine::InstallOffscreenRenderer(E(), 540, 960) : nullptr;
    Load("Splash");
    Seconds(0.5);
    ASSERT_NE(SplashUI::Inst(), nullptr);
    Shot(r, "splash.png");

    ASSERT_TRUE(RunUntil([] { return DashUI::Inst() != nullptr; }, 3));
    Seconds(0.3);
    DashUI* dash = DashUI::Inst();
    EXPECT_FALSE(dash->ModePopup->ActiveSelf());
    Shot(r, "dashboard.png");

    dash->onModeButtonClick(static_cast<int>(GameMode::Carrom));
    Seconds(0.4);
    EXPECT_EQ(dash->ModeBgPop->LocalPosition(), engine::Vector3::Zero());
    Shot(r, "mode-popup.png");
    // The computer's level chosen: the lit button moves to it.
    Click("LevelHARD");
    EXPECT_EQ(GS::Inst()->computerLevel, ComputerLevel::Hard);
    Shot(r, "mode-popup-hard.png");
    // Two players' names typed under TWO PLAYERS.
    Click(&dash->Player1Field->GetObject());
    input->TypeText("Asha");
    Frames(1);
    Click(&dash->Player2Field->GetObject());
    input->TypeText("Vikram");
    Frames(1);
    EXPECT_EQ(dash->Player2Field->value, "Vikram");
    Shot(r, "mode-popup-names.png");
    dash->onDashboardButtonClick("close");
    Seconds(0.4);

    dash->onFooterClick("setting");
    Seconds(0.4);
    ASSERT_NE(Settings::Inst(), nullptr);
    EXPECT_EQ(Settings::Inst()->popup->LocalPosition(), engine::Vector3::Zero());
    Shot(r, "settings.png");
    Settings::Inst()->onSettingsBtn("close");
    Seconds(0.4);
    EXPECT_EQ(Settings::Inst(), nullptr);

    dash->OpenRateUs();
    Seconds(1.1);
    ASSERT_NE(RateUs::Inst(), nullptr);
    RateUs::Inst()->OnStarClick(4);
    EXPECT_EQ(RateUs::Inst()->_blurBG->LocalScale(), engine::Vector3::One());
    Shot(r, "rate-us.png");

    RateUs::Inst()->OnrateUsClick("close");
    Seconds(0.7);
    dash->OnBack();  // nothing open: the quit question
    Seconds(0.4);
    EXPECT_TRUE(dash->QuitPopup->ActiveSelf());
    Shot(r, "quit.png");
}
