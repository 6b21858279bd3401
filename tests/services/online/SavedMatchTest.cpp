// The online match kept with the preferences to resume after a restart: what
// is written reads back whole, and a saved match too old to resume, or one
// that cannot be read, is dropped with a warning and cleared, never offered.
#include <gtest/gtest.h>

#include "backends/os/Preferences.h"
#include "backends/os/ServicesTestUtil.h"
#include "services/online/SavedMatch.h"

namespace {

using namespace online;

// Fixed time in seconds that is handed to every call here, so ages come out exact and the real
// clock plays no part. The stale cases look for its digits in the saved text, so changing it means
// changing that literal too.
constexpr int64_t kNow = 1'800'000'000;

// Leaves savedAt unset: Save is given the time, and the test of bad texts stamps it by hand. The
// two ids and the three skins all differ, so a pair swapped on the way to disk or back would show
// up.
SavedMatch AMatch() {
    SavedMatch m;
    m.code = MatchCode::FromBits(0x1234567890ULL);
    m.role = Role::Guest;
    m.peerId = "0123456789abcdef";
    m.otherId = "fedcba9876543210";
    m.rules = 2;
    m.skins = {.striker = 3, .tokan = 1, .board = 4};
    m.seed = 77;
    return m;
}

class SavedMatchTest : public ::testing::Test {
protected:
    // Must stay above prefs, whose path is built from it. Members go in reverse order, so prefs is
    // gone before its folder.
    testutil::TempDir dir;
    engine::Preferences prefs{dir / "prefs.json"};
};

}  // namespace

TEST_F(SavedMatchTest, AMatchSavedComesBackWholeWhileRecentAndIsKeptOnDisk) {
    SavedMatch::Save(prefs, AMatch(), kNow);
    engine::Preferences reread(dir / "prefs.json");  // the next run's
    // Sixty seconds is the last age still accepted; the other test shows 61 refused, so the limit
    // is inclusive.
    for (int64_t age : {int64_t{0}, int64_t{59}, int64_t{60}}) {
        auto m = SavedMatch::Recent(reread, kNow + age);
        ASSERT_TRUE(m) << age;
        EXPECT_EQ(m->code.Canonical(), AMatch().code.Canonical());
        EXPECT_EQ(m->role, Role::Guest);
        EXPECT_EQ(m->peerId, AMatch().peerId);
        EXPECT_EQ(m->otherId, AMatch().otherId);
        EXPECT_EQ(m->rules, 2);
        EXPECT_EQ(m->skins, AMatch().skins);
        EXPECT_EQ(m->seed, 77);
        EXPECT_EQ(m->savedAt, kNow);
    }
    // It comes back as the same player, the one the broker keeps a session for.
    const SessionConfig c = SavedMatch::Recent(reread, kNow)->Config({});
    EXPECT_EQ(c.peerId, AMatch().peerId);
    EXPECT_EQ(c.otherId, AMatch().otherId);
    EXPECT_EQ(c.role, Role::Guest);
    SavedMatch::Clear(reread);
    // A third Preferences opens the file afresh, so the key is shown to be gone from the disk and
    // not just from the memory of reread.
    EXPECT_FALSE(engine::Preferences(dir / "prefs.json").HasKey(SavedMatch::kPrefKey));
}

TEST_F(SavedMatchTest, AStaleOrUnreadableSavedMatchIsDroppedWithAWarning) {
    std::string good = AMatch().ToText();
    // Swaps the first match of from. It holds good by reference, so it edits the stamped text
    // assigned further down. If from is not found, replace throws out_of_range, so a change of
    // format stops the test instead of passing an unspoilt text.
    auto with = [&](const std::string& from, const std::string& to) {
        std::string t = good;
        t.replace(t.find(from), from.size(), to);
        return t;
    };
    struct Case {
        const char* name;
        std::string text;
        int64_t now;
    };
    // The stamp makes the text fresh at kNow, so each broken case is refused for its own fault and
    // not for its age.
    SavedMatch stamped = AMatch();
    stamped.savedAt = kNow;
    good = stamped.ToText();
    // The second case has an age of -3600 seconds, which a bare upper limit of 60 would let
    // through.
    const Case cases[] = {
        {.name = "a minute and a second old", .text = good, .now = kNow + 61},
        {.name = "from a clock far ahead", .text = good, .now = kNow - 3600},
        {.name = "not JSON", .text = "{\"code\": ", .now = kNow},
        {.name = "not an object", .text = "[1, 2, 3]", .now = kNow},
        {.name = "a code too short", .text = with(AMatch().code.Canonical(), "12345"), .now = kNow},
        {.name = "no side", .text = with("\"guest\"", "\"referee\""), .now = kNow},
        {.name = "a player id that is not one",
         .text = with(AMatch().peerId, "../../etc/passwd"),
         .now = kNow},
        {.name = "a rule set out of range", .text = with("\"rules\":2", "\"rules\":9"), .now = kNow},
        {.name = "a time that is text", .text = with("\"at\":1800000000", "\"at\":\"soon\""), .now = kNow},
        {.name = "huge", .text = std::string(SavedMatch::kMaxSavedBytes + 1, ' '), .now = kNow},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prefs.SetString(SavedMatch::kPrefKey, c.text);
        // Created afresh for each case, so the count covers this one read.
        testutil::LogCapture log;
        EXPECT_FALSE(SavedMatch::Recent(prefs, c.now));
        EXPECT_EQ(log.Warnings(), 1);
        EXPECT_FALSE(prefs.HasKey(SavedMatch::kPrefKey)) << "dropped, not offered again";
    }
    // Nothing saved: nothing to say.
    testutil::LogCapture log;
    // The last case cleared the key, so this reads a missing entry, which is normal and gives no
    // warning.
    EXPECT_FALSE(SavedMatch::Recent(prefs, kNow));
    EXPECT_EQ(log.Warnings(), 0);
}
