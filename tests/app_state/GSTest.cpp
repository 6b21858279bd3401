// The global state: stored preferences, menu sounds, links and rating.
#include <gtest/gtest.h>

#include <optional>

#include "app_state/GS.h"
#include "app_state/NativeRateApp.h"
#include "backends/os/AppServices.h"
#include "backends/os/Preferences.h"
#include "backends/os/ServicesTestUtil.h"
#include "engine/Engine.h"
#include "scenes/GlobalState.h"
#include "scenes/SoundBank.h"

namespace {

// Checks the global state by launching it in miniature: a test fills the process-wide preference
// store, builds the state in an engine and looks at what it made of the stored values. They are
// read during the build, so a test must store them before it calls Make() or BuildGlobalState. The
// store and the link opener outlive an engine, so the fixture resets both round a test.
// CaptureOpen takes the opener's place and leaves the link in g_opened.
struct Opened {
    std::string program, arg;
};
Opened g_opened;
// Answers true, so the caller takes the link as opened. A second call overwrites the first:
// g_opened tells the latest link, not how many there were.
bool CaptureOpen(const std::string& program, const std::string& arg) {
    g_opened = {program, arg};
    return true;
}

class GSTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Preferences::Instance().DeleteAll();
        engine::AppServices::SetOpenerForTests(&CaptureOpen);
        g_opened = {};
    }
    void TearDown() override {
        engine::AppServices::SetOpenerForTests(nullptr);
        engine::Preferences::Instance().DeleteAll();
    }
    GS* Make() {
        scenes::BuildGlobalState(eng);
        return GS::Inst();
    }
    engine::Engine eng;
};

}  // namespace

TEST_F(GSTest, FirstLaunchDefaults) {
    GS* gs = Make();
    EXPECT_TRUE(gs->isSound);
    EXPECT_TRUE(gs->isVibrate);
    EXPECT_EQ(gs->StrikerIndex, 0);
    EXPECT_EQ(gs->TokanIndex, 0);
    EXPECT_EQ(gs->BoardIndex, 0);
    EXPECT_TRUE(gs->isAdsVisible);
    // An empty store holds no version, which is what marks a first launch.
    EXPECT_TRUE(gs->isFirst);
    EXPECT_FLOAT_EQ(gs->version, 0);
    EXPECT_EQ(gs->StrikerSprite, gs->Strikers[0]);
    EXPECT_EQ(gs->TokanSprite, gs->Tokans[0]);
    EXPECT_EQ(gs->BoardSprite, gs->Boards[0]);
    EXPECT_EQ(gs->Mode, GameMode::Disc);
    EXPECT_GE(gs->_Clips.size(), 11u);
    EXPECT_TRUE(gs->GetObject().SurvivesLoad());
}

TEST_F(GSTest, StoredValuesAreReadBackClampedAndStrict) {
    // The skin counts come with the global state's scene data.
    size_t pieces = 0, boards = 0;
    {
        // A throwaway engine in its own block: it is gone before Make(), so GS::Inst() then
        // answers with the fixture's state.
        engine::Engine probe;
        scenes::BuildGlobalState(probe);
        pieces = GS::Inst()->Tokans.size();
        boards = GS::Inst()->Boards.size();
    }
    auto& p = engine::Preferences::Instance();
    p.SetInt("StrikerIndex", -3);
    // Too high an index falls to the last skin, not back to the first: with 4 pieces, 9 is stored
    // and 3 comes back. The -3 above goes to 0.
    p.SetInt("TokanIndex", static_cast<int>(pieces) + 5);
    p.SetInt("BoardIndex", static_cast<int>(boards));  // one past the end
    p.SetInt("sound", 2);                              // only 1 means on
    p.SetInt("vibrate", 0);
    p.SetString("ADS", "NO");
    p.SetString("version", "0.9");
    GS* gs = Make();
    EXPECT_EQ(gs->StrikerIndex, 0);
    EXPECT_EQ(gs->TokanIndex, static_cast<int>(pieces) - 1);
    EXPECT_EQ(gs->BoardIndex, static_cast<int>(boards) - 1);
    EXPECT_EQ(gs->TokanSprite, gs->Tokans[pieces - 1]);
    EXPECT_FALSE(gs->isSound);
    EXPECT_FALSE(gs->isVibrate);
    EXPECT_FALSE(gs->isAdsVisible);
    EXPECT_FALSE(gs->isFirst);
    EXPECT_FLOAT_EQ(gs->version, 0.9f);
}

TEST_F(GSTest, SavedStateComesBackOnTheNextLaunch) {
    {
        engine::Engine first;
        scenes::BuildGlobalState(first);
        GS::Inst()->isSound = false;
        GS::Inst()->BoardIndex = 1;
        GS::Inst()->SaveData();
    }
    // Reads the store afresh, so values that SaveData left in memory alone would not pass.
    engine::Preferences::Instance().Reload();
    GS* gs = Make();
    EXPECT_FALSE(gs->isSound);
    EXPECT_EQ(gs->BoardIndex, 1);
    // The first launch changed the index and not the sprite, so the sprite has to be chosen again
    // from the index read back.
    EXPECT_EQ(gs->BoardSprite, gs->Boards[1]);
    EXPECT_FALSE(gs->isFirst);
    // The test stores no version by hand: SaveData writes the running one, and finding it ends the
    // first-launch state.
    EXPECT_EQ(engine::Preferences::Instance().GetString("version"), engine::AppServices::Version());
}

TEST_F(GSTest, PlaySFXCutsOffTheSoundBeforeAndHonoursTheSwitch) {
    GS* gs = Make();
    gs->PlaySFX(6);
    gs->PlaySFX(7);
    EXPECT_EQ(gs->SFX->PlayCount(), 2);
    EXPECT_EQ(gs->SFX->LastPlayed(), gs->_Clips[7].get());
    EXPECT_TRUE(gs->SFX->IsPlaying());
    gs->isSound = false;
    gs->PlaySFX(5);
    EXPECT_EQ(gs->SFX->PlayCount(), 2);
    // Needed before the bad index: with the sound still off, the count would stay at 2 for the
    // wrong reason.
    gs->isSound = true;
    gs->PlaySFX(99);  // no such sound: a warning, nothing played
    EXPECT_EQ(gs->SFX->PlayCount(), 2);
}

// The rows pin down these rules: escaped slashes are unescaped, a space becomes %20, a missing
// scheme is filled in as http, a doubled scheme shrinks to the inner one, and https stays. An
// empty input gives the bare scheme, so a caller cannot tell a missing address by an empty result.
TEST(GSStatic, StringifyUrl) {
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {"http:\\/\\/example.org\\/img\\/a b.png", "http://example.org/img/a%20b.png"},
        {"example.org/pic.png", "http://example.org/pic.png"},
        {"http://example.org/x.png", "http://example.org/x.png"},
        {"http:\\/\\/http://example.org/y.png", "http://example.org/y.png"},
        {"", "http://"},
        {"https://example.org/z.png", "https://example.org/z.png"},
        {"https:\\/\\/example.org\\/w z.png", "https://example.org/w%20z.png"},
    };
    for (const Case& c : cases) EXPECT_EQ(GS::getStringifyURl(c.in), c.out) << c.in;
}

TEST_F(GSTest, StoreLinksAndRating) {
    GS* gs = Make();
    const std::string id = engine::AppServices::Identifier();
    EXPECT_EQ(gs->getShareRateUrl(), GS::StoreAppPagePrefix + id);
    EXPECT_NE(gs->getSTORELink().find(GS::MakerDeveloperId + "&hl=en"), std::string::npos);

    gs->RateApp();
    EXPECT_EQ(g_opened.arg, GS::StoreAppPagePrefix + id) << "the store app's link becomes its web page";

    // Cleared first, or the link left by gs->RateApp() would make the check on the empty id fail.
    g_opened = {};
    NativeRateApp rate;
    EXPECT_FALSE(rate.RateApp(""));
    EXPECT_TRUE(g_opened.arg.empty()) << "an empty id opens nothing";
}

TEST_F(GSTest, LoadNextSceneRemembersTheName) {
    GS* gs = Make();
    gs->LoadNextScene("NoSuchScene");
    EXPECT_EQ(gs->NextScene, "NoSuchScene");
}

// Digits, or digits with a dot and more digits after it, count as a version. An exponent, a hex
// prefix and a leading space are refused although C's strtof takes them, and so is a run of 65
// digits. After a refusal the launch is a first one, with version 0.
TEST_F(GSTest, AStoredVersionThatIsNotAShortPlainNumberCountsAsAbsent) {
    struct Case {
        std::string stored;
        bool plain;
    };
    const Case cases[] = {
        {"1.0", true},
        {"12", true},
        {"1.0\n$(touch /tmp/owned)", false},
        {"", false},
        {" 1.0", false},
        {"1e3", false},
        {"1.", false},
        {"0x10", false},
        {std::string(65, '1'), false},
        {std::string(10 * 1024 * 1024, '9'), false},
    };
    for (const Case& c : cases) {
        engine::Preferences::Instance().DeleteAll();
        engine::Preferences::Instance().SetString("version", c.stored);
        testutil::LogCapture log;
        engine::Engine local;
        scenes::BuildGlobalState(local);
        GS* gs = GS::Inst();
        EXPECT_EQ(gs->isFirst, !c.plain) << c.stored.substr(0, 40);
        EXPECT_EQ(log.Warnings(), c.plain ? 0 : 1) << c.stored.substr(0, 40);
        if (!c.plain) {
            EXPECT_FLOAT_EQ(gs->version, 0);
        }
        EXPECT_LT(log.All().size(), 1000u) << "the text itself is not logged";
    }
}

TEST_F(GSTest, WithNoCacheFolderNoIconIsWrittenWhereTheGameWasStarted) {
    // The cache folder and every private fallback unusable (a file planted
    // where the temp fallback would go): the icon used to go to "icon.png" in
    // whatever folder the game was started from.
    testutil::TempDir dir;
    testutil::WriteText(dir / "blocker", "x");
    testutil::WriteText(dir / (engine::AppServices::Identifier() + "-" + std::to_string(geteuid())), "x");
    testutil::ScopedEnv tmp("TMPDIR", dir.Path());
    testutil::ScopedEnv runtime("XDG_RUNTIME_DIR", std::nullopt);
    // The parent "blocker" is a plain file, so no folder can be made beneath it.
    testutil::ScopedEnv cache("XDG_CACHE_HOME", dir / "blocker/cache");
    const std::filesystem::path started = std::filesystem::current_path();
    // An icon written to a relative path would now land in the temporary folder, where the last
    // check looks for it.
    std::filesystem::current_path(dir.Path());
    testutil::LogCapture log;
    GS* gs = Make();
    // Put back before dir is removed, so later tests do not run in a folder that is gone.
    std::filesystem::current_path(started);
    EXPECT_EQ(gs->GameIconPath, "");
    EXPECT_FALSE(std::filesystem::exists(dir / "icon.png"));
}

TEST_F(GSTest, TheComputerLevelComesBackAndABadOneFallsBackToNormalWithAWarning) {
    struct Case {
        const char* name;
        // nullopt leaves the key absent, which is normal and logs nothing. An empty string is a
        // stored value that names no level, so it warns.
        std::optional<std::string> stored;
        ComputerLevel level;
        int warnings;
    };
    const Case cases[] = {
        {.name = "never chosen", .stored = std::nullopt, .level = ComputerLevel::Normal, .warnings = 0},
        {.name = "easy", .stored = "easy", .level = ComputerLevel::Easy, .warnings = 0},
        {.name = "hard", .stored = "hard", .level = ComputerLevel::Hard, .warnings = 0},
        {.name = "normal", .stored = "normal", .level = ComputerLevel::Normal, .warnings = 0},
        {.name = "another case", .stored = "Hard", .level = ComputerLevel::Normal, .warnings = 1},
        {.name = "empty", .stored = "", .level = ComputerLevel::Normal, .warnings = 1},
        {.name = "a number", .stored = "2", .level = ComputerLevel::Normal, .warnings = 1},
        {.name = "long junk",
         .stored = std::string(100000, 'h'),
         .level = ComputerLevel::Normal,
         .warnings = 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto& p = engine::Preferences::Instance();
        p.DeleteAll();
        if (c.stored) p.SetString(kComputerLevelKey, *c.stored);
        testutil::LogCapture log;
        engine::Engine local;
        scenes::BuildGlobalState(local);
        EXPECT_EQ(GS::Inst()->computerLevel, c.level);
        EXPECT_EQ(log.Warnings(), c.warnings);
        EXPECT_LT(log.All().size(), 1000u) << "the stored text is not logged whole";
        // The next save stores a good value over the bad one.
        GS::Inst()->SaveData();
        // For "Hard" the launch ran at Normal, so the save puts Normal's name in its place.
        EXPECT_EQ(p.GetString(kComputerLevelKey), ComputerLevelName(c.level));
    }
}
