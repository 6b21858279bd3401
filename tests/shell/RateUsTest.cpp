// The rate-us pop-up and the rate record: stars, submit writes the record to
// disk before the store opens, close writes nothing, both close in 0.6 s; the
// stored date's form and the seven-day rule.
#include "ShellFixture.h"
#include "shell/DashUI.h"
#include "shell/RateRecord.h"
#include "shell/RateUs.h"

namespace {

using raterecord::Clock;
using std::chrono::hours;
using std::chrono::minutes;

// Open() brings the pop-up to its settled state and Lit() reads the stars back as booleans. Tests
// that follow the closing hold an engine::Ref instead of the raw pointer, since the object goes
// away while they watch.
class RateUsTest : public ShellTest {
protected:
    RateUs* Open() {
        Launch();
        Load("Dashboard");
        DashUI::Inst()->OpenRateUs();
        Seconds(1.1);  // opened: the close button has grown in after its delay
        return RateUs::Inst();
    }
    // A star counts as lit when its colour equals _clr[1]. Every call also checks the shadows, so
    // a test that just compares the result covers them too. EXPECT is needed here because gtest's
    // ASSERT macros work only in functions returning void.
    std::vector<bool> Lit(const RateUs* r) const {
        std::vector<bool> lit;
        for (size_t i = 0; i < r->star.size(); ++i) {
            const bool on = r->star[i]->color == r->_clr[1];
            EXPECT_EQ(r->starShadow[i]->Enabled(), !on)
                << "star " << i + 1 << ": shadow on exactly when unlit";
            lit.push_back(on);
        }
        return lit;
    }
};

}  // namespace

// Does not use Open(), which would skip past the growing-in. The tap count is taken after the
// dashboard has loaded, so earlier sounds do not count.
TEST_F(RateUsTest, OpensWithItsSoundAndGrowsIn) {
    Launch();
    Load("Dashboard");
    const int taps = Taps();
    DashUI::Inst()->OpenRateUs();
    Frames(1);
    ASSERT_NE(RateUs::Inst(), nullptr);
    EXPECT_EQ(Taps(), taps + 1);
    EXPECT_EQ(gs->SFX->LastPlayed(), gs->_Clips[SoundIndex(SoundId::PopUpOpens)].get());
    EXPECT_LT(RateUs::Inst()->_blurBG->LocalScale().x, 1.0f);
    EXPECT_EQ(RateUs::Inst()->closeBtn->LocalScale(), engine::Vector3::Zero()) << "waits half a second";
    Seconds(1.1);
    EXPECT_EQ(RateUs::Inst()->_blurBG->LocalScale(), engine::Vector3::One());
    EXPECT_EQ(RateUs::Inst()->closeBtn->LocalScale(), engine::Vector3::One());
}

TEST_F(RateUsTest, StarsLightFromTheLeft) {
    RateUs* r = Open();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(Lit(r), std::vector<bool>(5, false)) << "none lit when it opens";
    Click("Star4");
    EXPECT_EQ(Lit(r), (std::vector<bool>{true, true, true, true, false}));
    // A click sets the number lit instead of adding to it: going from four to two puts stars 3 and
    // 4 out.
    Click("Star2");
    EXPECT_EQ(Lit(r), (std::vector<bool>{true, true, false, false, false})) << "exactly two left";
    // The argument is a count, not an index: 0 clears the row, and 9, more than there are stars,
    // lights all five.
    r->OnStarClick(0);
    EXPECT_EQ(Lit(r), std::vector<bool>(5, false));
    r->OnStarClick(9);
    EXPECT_EQ(Lit(r), std::vector<bool>(5, true));
}

TEST_F(RateUsTest, SubmitWritesTheRecordToDiskBeforeTheStoreOpens) {
    RateUs* r = Open();
    ASSERT_NE(r, nullptr);
    // Turns false once the object is destroyed, which makes it fit for checking the closing; r
    // must not be used after that point.
    engine::Ref<engine::Object> popup(&r->GetObject());
    const auto before = Clock::now();
    Click("Submit");
    ASSERT_EQ(OpenedLinks().size(), 1u);
    EXPECT_EQ(OpenedLinks()[0].arg, gs->getShareRateUrl());
    // The flag belongs to the recorded link. Reading the file after the click, as below, could not
    // show which of the two came first.
    EXPECT_TRUE(OpenedLinks()[0].rateStoredOnDisk) << "the record is on disk before the store opens";

    // What a process started after a kill right now would read.
    engine::Preferences onDisk(engine::Preferences::Instance().Path());
    EXPECT_EQ(onDisk.GetInt("rate"), 1);
    auto stored = raterecord::Parse(onDisk.GetString("rateDate"));
    ASSERT_TRUE(stored.has_value()) << onDisk.GetString("rateDate");
    // The stored text has whole seconds, so it can read slightly earlier than the moment taken
    // before the click: 10:00:00.9 may come back as 10:00:00. Hence the absolute difference and
    // the two-second allowance.
    EXPECT_LE(std::chrono::abs(*stored - before), std::chrono::seconds(2));
    EXPECT_FALSE(raterecord::PromptDueNow()) << "no prompt again within seven days";

    // Checks at 0.55 s and 0.65 s bracket the 0.6 s closing, so closing too early fails as well as
    // too late.
    Seconds(0.55);
    EXPECT_TRUE(popup) << "closing";
    Seconds(0.1);
    EXPECT_FALSE(popup) << "gone 0.6 s after submit";
    EXPECT_EQ(RateUs::Inst(), nullptr);
}

TEST_F(RateUsTest, CloseWritesNothingAndGoesIn0_6Seconds) {
    RateUs* r = Open();
    ASSERT_NE(r, nullptr);
    engine::Ref<engine::Object> popup(&r->GetObject());
    Click("Star3");
    Click("RateUsClose");
    EXPECT_EQ(gs->SFX->LastPlayed(), gs->_Clips[SoundIndex(SoundId::PopUpCloses)].get());
    // Called directly while the object still exists, well inside the 0.6 s. The checks below show
    // that this late submit stores nothing and opens no link.
    r->OnrateUsClick("submit");  // too late: it is closing
    engine::Preferences onDisk(engine::Preferences::Instance().Path());
    EXPECT_FALSE(onDisk.HasKey("rate"));
    EXPECT_FALSE(engine::Preferences::Instance().HasKey("rateDate"));
    EXPECT_TRUE(OpenedLinks().empty());
    Seconds(0.65);
    EXPECT_FALSE(popup);
}

// The dashboard answers Esc too, by opening its quit pop-up, so the key press must be used up by
// the rate-us pop-up.
TEST_F(RateUsTest, EscClosesItLikeTheCloseButton) {
    RateUs* r = Open();
    ASSERT_NE(r, nullptr);
    engine::Ref<engine::Object> popup(&r->GetObject());
    PressEsc();
    Seconds(0.65);
    EXPECT_FALSE(popup);
    EXPECT_FALSE(engine::Preferences::Instance().HasKey("rate"));
    EXPECT_FALSE(DashUI::Inst()->QuitPopup->ActiveSelf()) << "one Esc, one pop-up";
}

TEST(RateRecord, PromptDueByTheStoredDate) {
    // One moment serves for building the dates and for judging them, so a slow run cannot shift a
    // case across the limit.
    const Clock::time_point now = Clock::now();
    struct Case {
        const char* name;
        bool rated;
        std::string date;
        bool prompt;
    };
    // The limit is 168 hours in either direction: 167 hours ago is too recent, and a date 156
    // hours ahead also holds the prompt back. The extra minute matters because the text drops
    // fractions of a second, which could leave exactly seven days ahead just short of the limit. A
    // rated record whose date cannot be read prompts again.
    const Case cases[] = {
        {"never rated", false, "", true},
        {"never rated, a date left over", false, raterecord::FormatLocal(now), true},
        {"rated just now", true, raterecord::FormatLocal(now), false},
        {"6 days and 23 hours ago", true, raterecord::FormatLocal(now - hours(24 * 6 + 23)), false},
        {"7 days ago", true, raterecord::FormatLocal(now - hours(24 * 7) - minutes(1)), true},
        {"30 days ago", true, raterecord::FormatLocal(now - hours(24 * 30)), true},
        {"6 days ahead", true, raterecord::FormatLocal(now + hours(24 * 6 + 12)), false},
        {"7 days ahead", true, raterecord::FormatLocal(now + hours(24 * 7) + minutes(1)), true},
        {"unreadable", true, "23/12/2026 21:05", true},
        {"empty", true, "", true},
        {"impossible day", true, "2026-02-30T10:00:00+00:00", true},
        {"bad offset", true, "2026-12-23T10:00:00+25:00", true},
    };
    for (const Case& c : cases) EXPECT_EQ(raterecord::PromptDue(c.rated, c.date, now), c.prompt) << c.name;
}

TEST(RateRecord, TheDateIsIso8601LocalTimeAndReadsBackWhateverTheLocale) {
    const Clock::time_point t = Clock::from_time_t(1'766'530'000);  // a December evening in 2025
    const std::string text = raterecord::FormatLocal(t);
    // Nineteen characters of date and time plus six of offset, such as +01:00. The sign therefore
    // sits at index 19, and UTC has to be written as +00:00, not Z.
    ASSERT_EQ(text.size(), 25u) << text;  // 2025-12-23T22:46:40+01:00
    EXPECT_EQ(text[4], '-');
    EXPECT_EQ(text[10], 'T');
    EXPECT_TRUE(text[19] == '+' || text[19] == '-');
    // Exact equality holds because t is a whole number of seconds; a fraction would be lost in the
    // text.
    EXPECT_EQ(raterecord::Parse(text), t);

    struct Case {
        const char* text;
        int64_t unixSeconds;
    };
    // The first four are one moment written four ways: 22:35:09 less 1:30 and 16:05:09 plus 5:00
    // both give 21:05:09 UTC. The last one needs the leap day to be accepted.
    for (const Case c :
         {Case{"2026-12-23T21:05:09+00:00", 1'798'059'909}, Case{"2026-12-23T21:05:09Z", 1'798'059'909},
          Case{"2026-12-23T22:35:09+01:30", 1'798'059'909}, Case{"2026-12-23T16:05:09-05:00", 1'798'059'909},
          Case{"2024-02-29T00:00:00+00:00", 1'709'164'800}}) {
        auto parsed = raterecord::Parse(c.text);
        // Has to be fatal, since the next line dereferences the optional.
        ASSERT_TRUE(parsed.has_value()) << c.text;
        EXPECT_EQ(Clock::to_time_t(*parsed), c.unixSeconds) << c.text;
    }
    // Parsing is strict about form as well as range: an offset without its colon, a zone name, a
    // date with no time and hour 24 are all refused.
    for (const char* bad : {"", "yesterday", "2026-13-01T00:00:00Z", "2026-12-23T24:00:00Z", "2026-12-23",
                            "2026-12-23T21:05:09+0100", "2026-12-23T21:05:09 UTC",
                            // past what the clock can hold (2262): never overflowed into a moment
                            "2427-01-01T00:00:00Z", "9999-12-31T23:59:59+00:00", "0001-01-01T00:00:00Z"})
        EXPECT_FALSE(raterecord::Parse(bad).has_value()) << bad;
}
