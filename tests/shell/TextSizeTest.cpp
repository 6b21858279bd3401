// No text on the app's own screens is smaller than 11 pixels in a 360x640
// window, the smallest phone-shaped window the game is played in. The test
// builds each screen and pop-up as the player opens it, waits for its
// animations, and for every Text on show works out the pixel size it is drawn
// at: its font size through the object's scale to the window, and, for a text
// that wraps or shrinks to fit its box, the lines and the shrink the renderer
// gives it (measured with the same fonts, the same wrapping and layout).
#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <functional>
#include <set>
#include <sstream>

#include "ShellFixture.h"
#include "app_state/ToastHelper.h"
#include "backends/render/SdlRenderer.h"
#include "backends/render/TextRaster.h"
#include "engine/ui/Text.h"
#include "shell/DashUI.h"
#include "shell/EquipmentsStore.h"
#include "shell/RateUs.h"
#include "shell/Settings.h"
#include "shell/StatisticsPage.h"
#include "snakeladder/ButtonControl.h"
#include "snakeladder/Dice.h"
#include "snakeladder/FollowThePath.h"
#include "snakeladder/GameControl.h"

namespace {

constexpr float kSmallestPixels = 11;
// 360x640: the camera shows 10 world units top to bottom.
constexpr float kPixelsPerWorldUnit = 640.0f / 10.0f;

struct Seen {
    std::string where;
    float pixels;
};

void Collect(const engine::Object& o, const std::string& path,
             std::vector<std::pair<const engine::Text*, std::string>>& out) {
    if (!o.ActiveInHierarchy()) return;
    const std::string here = path.empty() ? o.name : path + "/" + o.name;
    for (const engine::Text* t : o.GetComponents<engine::Text>()) out.push_back({t, here});
    for (const engine::Object* c : o.Children()) Collect(*c, here, out);
}

}  // namespace

class TextSizeTest : public ShellTest {
protected:
    engine::FontLibrary fonts;
    std::vector<std::string> small;
    std::set<std::string> reported;  // a text seen under a pop-up again is named once
    int measured = 0;

    // The pixel size the renderer draws the smallest run of `t` at.
    float PixelSize(const engine::Text& t) {
        const engine::Affine2D m = t.GetObject().LocalToWorld();
        const float k = std::sqrt(m.c * m.c + m.d * m.d) * kPixelsPerWorldUnit;
        const float base = t.fontSize * t.sizeUnit;
        const int pixelSize = static_cast<int>(std::lround(base * k));
        const float q = static_cast<float>(pixelSize) / base;
        float fit = 1;
        const std::string shown =
            t.wrap && t.size.x > 0
                ? engine::WrapToWidth(fonts, t.text, t.fontSize, t.bold, q * t.sizeUnit, t.size.x * q)
                : t.text;
        if (t.bestFit && t.size.x > 0)
            if (SDL_Surface* s = engine::RenderTextSurface(fonts, shown, t.fontSize, t.bold, t.align, t.color,
                                                           q * t.sizeUnit)) {
                if (s->w / q > t.size.x) fit = t.size.x / (s->w / q);
                SDL_FreeSurface(s);
            }
        float smallest = t.fontSize;
        for (const engine::TextRun& run : engine::ParseMarkup(t.text, t.fontSize, t.color))
            smallest = std::min(smallest, run.size);
        return smallest * t.sizeUnit * q * fit;
    }
    // Every text on show now, measured; those under the limit noted with where they are.
    void Measure(const std::string& screen) {
        std::vector<std::pair<const engine::Text*, std::string>> texts;
        for (const engine::Object* root : E().Roots()) Collect(*root, "", texts);
        int here = 0;
        for (const auto& [t, path] : texts) {
            if (engine::StripMarkup(t->text).find_first_not_of(" \n") == std::string::npos) continue;
            if (t->color.a <= 0) continue;
            const float px = PixelSize(*t);
            if (px <= 0.5f) continue;  // scaled to nothing: not on show
            ++here;
            if (px < kSmallestPixels && reported.insert(path + "|" + t->text).second) {
                std::ostringstream line;
                line << screen << ": " << path << " \"" << t->text << "\" " << px << " px";
                small.push_back(line.str());
            }
        }
        EXPECT_GT(here, 0) << screen << ": no text measured";
        measured += here;
        // With CARROM_SHOT_DIR set, each screen as the player sees it at this size.
        if (const char* dir = std::getenv("CARROM_SHOT_DIR")) {
            std::string slug;
            for (char c : screen) slug += std::isalnum(static_cast<unsigned char>(c)) ? c : '-';
            engine::InstallOffscreenRenderer(E(), 360, 640)
                ->SaveScreenshot(std::string(dir) + "/360x640-" + slug + ".png");
        }
    }
};

TEST_F(TextSizeTest, NoTextOnTheAppsScreensIsSmallerThanElevenPixelsAt360x640) {
    Launch(3);
    online = false;  // the more-games tiles keep their own pictures, no adverts come
    Load("Splash");
    Seconds(0.5);
    Measure("splash");
    ASSERT_TRUE(RunUntil([] { return DashUI::Inst() != nullptr; }, 3));
    Seconds(0.5);
    DashUI* dash = DashUI::Inst();
    Measure("dashboard");
    dash->onModeButtonClick(0);
    Seconds(0.5);
    Measure("mode pop-up");
    dash->onDashboardButtonClick("close");
    Seconds(0.5);
    dash->OnBack();
    Seconds(0.5);
    Measure("quit question");
    dash->onQuitClick("stay");
    Seconds(0.5);

    dash->onFooterClick("setting");
    Seconds(0.5);
    Measure("settings");
    // The feedback note, as it shows without a mail program.
    Settings::Inst()->feedbackNote->text =
        "No mail app here. Write to\n" + Settings::SupportEmail + "\n(the address is on the clipboard)";
    Settings::Inst()->feedbackNote->GetObject().SetActive(true);
    Settings::Inst()->versionNumber->GetObject().SetActive(false);
    Measure("settings, feedback note");
    Settings::Inst()->onSettingsBtn("statistics");
    Seconds(1.0);
    Measure("statistics");
    StatisticsPage::Inst()->onStatisticsBtn("close");
    Seconds(0.6);

    dash->OpenRateUs();
    Seconds(1.2);
    Measure("rate-us");
    RateUs::Inst()->OnrateUsClick("close");
    Seconds(1.0);

    dash->onFooterClick("equipments");
    Seconds(0.5);
    EquipmentsStore* store = EquipmentsStore::Inst();
    ASSERT_NE(store, nullptr);
    for (int tab = 0; tab < 3; ++tab) {
        store->onTabBtn(tab);
        Seconds(0.3);
        Measure("store, tab " + std::to_string(tab));
    }
    // The alert with each of its messages.
    for (const char* message :
         {"Watch the video ad to get the new striker!", "Watch the video ad to get the new piece!",
          "Watch the video ad to get the new board!"}) {
        store->_watchMsg->text = message;
        store->_alertUI->SetLocalScale({1, 1, 1});
        store->_alertPopup->SetLocalScale({1, 1, 1});
        Frames(1);
        Measure(std::string("store alert: ") + message);
    }
    store->onAlertPopupClick("close");
    store->onStoreBtn("close");
    Seconds(0.5);
    // A toast, as the store says one.
    ToastPlugin::ToastHelper::ShowToast("Video ad not available. Please try after some time!", 2);
    Frames(2);
    Measure("toast");

    // Snake & Ladder: its home, its pop-up, a board of four and one against the computer.
    dash->onDashboardButtonClick("snakeLadder");
    ASSERT_TRUE(RunUntil([this] { return E().ActiveScene() == "DashboardSnakeLadder"; }, 3));
    Seconds(0.5);
    Measure("snake & ladder home");
    auto* menu = E().FindComponent<ButtonControl>();
    menu->fourP();
    Seconds(0.5);
    Measure("snake & ladder pop-up");
    menu->onDashboardButtonClick("local");
    ASSERT_TRUE(RunUntil([this] { return E().ActiveScene() == "SnakeLadderPlayUI"; }, 3));
    Seconds(0.5);
    Measure("snake & ladder board, four players");
    auto* boardMenu = E().FindComponent<ButtonControl>();
    boardMenu->menuPanel->SetActive(true);
    Frames(1);
    Measure("snake & ladder menu");
    boardMenu->CancelBtn();
    boardMenu->BoardBack();
    Frames(1);
    Measure("snake & ladder leave question");
    boardMenu->onLeaveClick("stay");
    GameControl::vsComputer() = true;
    GameControl::nofPlayers() = 3;
    E().LoadScene("SnakeLadderPlayUI");
    Seconds(0.5);
    Measure("snake & ladder board against the computer");
    GameControl::Token(1)->GetObject().SetPosition(GameControl::Token(1)->waypoints.back()->Position());
    GameControl::Token(1)->waypointIndex = static_cast<int>(GameControl::Token(1)->waypoints.size());
    Seconds(1.0);
    ASSERT_TRUE(GameControl::gameOver());
    Measure("snake & ladder winner");
    GameControl::vsComputer() = false;

    std::string all;
    for (const std::string& s : small) all += "  " + s + "\n";
    EXPECT_TRUE(small.empty()) << small.size() << " of " << measured << " texts under " << kSmallestPixels
                               << " px:\n"
                               << all;
}
