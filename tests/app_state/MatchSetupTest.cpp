// The seats' names: what a typed or stored name may be, and what a seat
// shows when the kept one cannot be shown.
#include <gtest/gtest.h>

#include <string>

#include "app_state/MatchSetup.h"
#include "backends/os/Preferences.h"

namespace {

TEST(MatchSetup, ANameASeatCanShow) {
    struct Row {
        const char* what;
        std::string typed;
        std::string kept;  // empty: refused
    };
    const Row rows[] = {
        {.what = "plain", .typed = "Asha", .kept = "Asha"},
        {.what = "spaces round it go", .typed = "  Ravi K  ", .kept = "Ravi K"},
        {.what = "twelve characters", .typed = "ABCDEFGHIJKL", .kept = "ABCDEFGHIJKL"},
        {.what = "twelve characters, counted as UTF-8", .typed = "Zoë Ünïcødé!", .kept = "Zoë Ünïcødé!"},
        {.what = "a character outside the first plane",
         .typed = "Ana \xF0\x9F\x8E\xAF",
         .kept = "Ana \xF0\x9F\x8E\xAF"},
        {.what = "thirteen: too long", .typed = "ABCDEFGHIJKLM", .kept = ""},
        {.what = "nothing", .typed = "", .kept = ""},
        {.what = "only spaces", .typed = "   ", .kept = ""},
        {.what = "a newline", .typed = "Ann\nBob", .kept = ""},
        {.what = "a tab", .typed = "Ann\tB", .kept = ""},
        {.what = "delete", .typed = "Ann\x7f", .kept = ""},
        {.what = "a C1 control, well formed", .typed = "Ann\xC2\x85", .kept = ""},
        {.what = "a stray continuation byte", .typed = "Ann\x80", .kept = ""},
        {.what = "a sequence cut short", .typed = "Ann\xE2\x82", .kept = ""},
        {.what = "a lead byte no UTF-8 has", .typed = "Ann\xFF", .kept = ""},
    };
    for (const Row& r : rows) {
        std::string why;
        EXPECT_EQ(CleanSeatName(r.typed, &why), r.kept) << r.what;
        EXPECT_EQ(why.empty(), !r.kept.empty()) << r.what << ": a refusal says why";
    }
}

class LocalSeatNames : public ::testing::Test {
protected:
    void SetUp() override { engine::Preferences::Instance().DeleteAll(); }
    void TearDown() override { engine::Preferences::Instance().DeleteAll(); }
};

TEST_F(LocalSeatNames, StoredNamesOrTheDefaults) {
    auto& prefs = engine::Preferences::Instance();
    EXPECT_EQ(LocalSeatName(0), "PLAYER 1") << "nothing stored";
    EXPECT_EQ(LocalSeatName(1), "PLAYER 2");

    StoreLocalSeatNames(" Meera ", "");
    EXPECT_EQ(prefs.GetString(kLocalNameKeys[0]), "Meera");
    EXPECT_EQ(LocalSeatName(0), "Meera");
    EXPECT_EQ(LocalSeatName(1), "PLAYER 2") << "left empty: the default";

    // A file edited by hand, or written by something else: the seat shows the
    // default, and the stored text is left as it is.
    prefs.SetString(kLocalNameKeys[0], "A very long name indeed");
    prefs.SetString(kLocalNameKeys[1], "Bell\x07");
    EXPECT_EQ(LocalSeatName(0), "PLAYER 1");
    EXPECT_EQ(LocalSeatName(1), "PLAYER 2");
    EXPECT_EQ(prefs.GetString(kLocalNameKeys[0]), "A very long name indeed");

    // Typed names never store what a seat cannot show.
    StoreLocalSeatNames("Tab\there", "Kiran");
    EXPECT_EQ(prefs.GetString(kLocalNameKeys[0]), "");
    EXPECT_EQ(LocalSeatName(0), "PLAYER 1");
    EXPECT_EQ(LocalSeatName(1), "Kiran");
}

}  // namespace
