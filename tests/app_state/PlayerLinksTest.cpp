// Links the player opens from the screens: which link each platform opens for a
// more-games tile, and what the player is told when a link cannot be opened.
#include <gtest/gtest.h>

#include "app_state/GS.h"
#include "app_state/PlayerLinks.h"
#include "app_state/ToastHelper.h"
#include "backends/os/AppServices.h"
#include "backends/os/ServicesTestUtil.h"
#include "engine/Engine.h"
#include "scenes/Scenes.h"
#include "scenes/shell/MoreGamesRow.h"
#include "shell/MoreGameRend.h"

using engine::AppServices;
using engine::PlatformKind;

namespace {

int g_opens = 0;
bool g_openerWorks = true;
std::string g_lastArg;
bool FakeOpener(const std::string&, const std::string& arg) {
    ++g_opens;
    g_lastArg = arg;
    return g_openerWorks;
}

class PlayerLinksTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_opens = 0;
        g_openerWorks = true;
        g_lastArg.clear();
        AppServices::SetOpenerForTests(&FakeOpener);
        // No global object has set the opener's own market rewrite: a tile's
        // desktop link must pass the check on its own.
        AppServices::SetStoreWebPrefix("");
    }
    void TearDown() override { AppServices::SetOpenerForTests(nullptr); }
    engine::Engine eng;  // the toasts' screen
};

}  // namespace

TEST_F(PlayerLinksTest, EachPlatformOpensItsOwnLinkForAMoreGamesTile) {
    const std::string prefix = "https://store.example.org/apps/details?id=";
    const std::string market = "market://details?id=org.example.marbledrop";
    struct Case {
        PlatformKind platform;
        std::string android, prefix, expected;
        bool openable;  // on this desktop, where only web and mail links open
    };
    const Case cases[] = {
        {PlatformKind::LinuxDesktop, market, prefix, prefix + "org.example.marbledrop", true},
        {PlatformKind::LinuxDesktop, market + "&referrer=dashboard", prefix,
         prefix + "org.example.marbledrop", true},
        // Nothing usable to build a page from: kept as it is, and refused.
        {PlatformKind::LinuxDesktop, "market://details?id=", prefix, "market://details?id=", false},
        {PlatformKind::LinuxDesktop, "market://details?id=a b", prefix, "market://details?id=a b", false},
        {PlatformKind::LinuxDesktop, market, "", market, false},
        // A phone, of either kind, opens the store app's link as it is: the tile's
        // other link is never the one a tap opens.
        {PlatformKind::Android, market, prefix, market, false},
        {PlatformKind::IPhone, market, prefix, market, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.android + " with prefix \"" + c.prefix + "\", platform " +
                     std::to_string(static_cast<int>(c.platform)));
        const std::string link = MoreGameRend::LinkFor(c.platform, c.android, c.prefix);
        EXPECT_EQ(link, c.expected);
        EXPECT_EQ(AppServices::IsOpenableURL(link), c.openable);
    }
}

TEST_F(PlayerLinksTest, ALinkThatCannotBeOpenedIsToldToThePlayerInAToast) {
    struct Case {
        const char* name;
        std::string url;
        bool openerWorks;
        bool opened;
        int opens;
        std::string toast;  // empty: none
    };
    const Case cases[] = {
        {"opened", "https://store.example.org/p?id=x", true, true, 1, ""},
        {"no browser", "https://store.example.org/p?id=x", false, false, 1,
         "No app on this device can open the store page."},
        {"refused", "market://details?id=x", true, false, 0, "Sorry, the store page cannot be opened."},
        {"not a link", "file:///etc/passwd", true, false, 0, "Sorry, the store page cannot be opened."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_opens = 0;
        g_openerWorks = c.openerWorks;
        testutil::LogCapture log;
        EXPECT_EQ(OpenLinkForPlayer(c.url, "the store page"), c.opened);
        EXPECT_EQ(g_opens, c.opens);
        eng.Frame(1.0 / 60);
        EXPECT_EQ(ToastPlugin::ToastHelper::CurrentMessage(), c.toast);
        if (!c.toast.empty()) {
            EXPECT_EQ(ToastPlugin::ToastHelper::LastDuration(), 2)
                << "the short toast's code, as every toast";
        }
        EXPECT_EQ(log.Warnings(), c.toast.empty() ? 0 : 1) << log.All();
        eng.RunSeconds(3, 1.0 / 60);  // the toast goes
    }
}

// The row on its own screen, with no global object to set up the opener's
// market rewrite: a tap still opens the game's web page.
TEST_F(PlayerLinksTest, ATileOpensItsWebPageOnAScreenWithoutTheGlobalObject) {
    scenes::RegisterAll();
    eng.LoadSceneNow("MoreGames");
    eng.Frame(1.0 / 60);
    ASSERT_EQ(GS::Inst(), nullptr);
    for (const scenes::MoreGameTile& t : scenes::MoreGameTiles()) {
        SCOPED_TRACE(t.name);
        engine::Object* tile = eng.Find("Tile " + t.name);
        ASSERT_NE(tile, nullptr);
        g_lastArg.clear();
        tile->GetComponent<MoreGameRend>()->onOpen();
        EXPECT_EQ(g_lastArg.rfind(GS::StoreAppPagePrefix, 0), 0u) << g_lastArg;
        EXPECT_EQ(t.link.substr(t.link.find("id=") + 3), g_lastArg.substr(GS::StoreAppPagePrefix.size()));
        EXPECT_EQ(ToastPlugin::ToastHelper::CurrentMessage(), "");
    }
}
