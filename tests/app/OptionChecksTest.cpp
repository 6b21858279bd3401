// Command-line values are read strictly: plain decimal numbers within the
// range each option (and each tuning name) declares, a screenshot only to a
// new name or a regular file. Everything else is refused with the range named.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <filesystem>
#include <string>
#include <vector>

#include "app/App.h"
#include "app/OptionChecks.h"
#include "scenes/carrom/PlayingScene.h"

namespace {

// Parses the arguments as the game does; the refusal's message, or "" when accepted.
std::string Parse(std::vector<std::string> args, app::AppOptions& o) {
    CLI::App cli;
    app::RegisterOptions(cli, o);
    // The argc/argv form of parse takes the first entry as the program's name, so without this the
    // first real option would be swallowed.
    args.insert(args.begin(), "carrom");
    std::vector<char*> argv;
    // The pointers lead into the strings held by args, so args must not grow or change from here
    // until parse returns. It was taken by value, which leaves the caller's list untouched.
    for (auto& a : args) argv.push_back(a.data());
    try {
        cli.parse(static_cast<int>(argv.size()), argv.data());
    } catch (const CLI::ParseError& e) {
        // The prefix keeps a refusal from ever being the empty string, which callers read as
        // acceptance.
        return std::string("refused: ") + e.what();
    }
    return {};
}

// Tuning options write to scenes::Tuning(), which is shared by the whole process and not part of
// AppOptions. Restoring the defaults after each test keeps a value such as friction=0 from
// reaching the next one.
class OptionChecks : public ::testing::Test {
protected:
    void TearDown() override { scenes::Tuning() = scenes::TableTuning{}; }
};

}  // namespace

TEST_F(OptionChecks, NumbersOutsidePlainDecimalOrTheirRangeAreRefusedNamingTheRange) {
    // Far beyond the largest double, about 1.8e308, so this tests overflow as well as length.
    const std::string fiveThousandDigits(5000, '9');
    struct Case {
        std::vector<std::string> args;
        const char* named;  // what the message must show
    };
    // Many of these are texts the C library would accept: strtod reads "nan", "inf" and "0x10" and
    // skips the space in " 1", and strtoull wraps "-1" to 18446744073709551615. Others are refused
    // for their spelling alone: 1e3 is 1000, well inside 0 to 86400, and 1e1 is 10, inside 1 to
    // 100. The seed 18446744073709551616 is 2^64, one past the largest 64-bit value.
    const Case cases[] = {
        {{"--seconds", "nan"}, "from 0 to 86400"},
        {{"--seconds", "inf"}, "from 0 to 86400"},
        {{"--seconds", "1e30"}, "from 0 to 86400"},
        {{"--seconds", fiveThousandDigits}, "from 0 to 86400"},
        {{"--seconds", "-1"}, "from 0 to 86400"},
        {{"--seconds", " 1"}, "from 0 to 86400"},
        {{"--seconds", "0x10"}, "from 0 to 86400"},
        {{"--seconds", "1,5"}, "from 0 to 86400"},
        {{"--seconds", "1e3"}, "from 0 to 86400"},  // plain decimals: no exponent
        {{"--ad-fill", "0.5e0"}, "from 0 to 1"},
        {{"--tune", "strikerMass=1e1"}, "from 1 to 100"},
        {{"--screenshot", "x.png", "--after", "nan"}, "from 0 to 3600"},
        {{"--seed", "-1"}, "from 0 to 18446744073709551615"},
        {{"--seed", "18446744073709551616"}, "from 0 to 18446744073709551615"},
        {{"--seed", "1" + std::string(300, '0')}, "from 0 to 18446744073709551615"},
        {{"--seed", "0x10"}, "from 0 to 18446744073709551615"},
        {{"--seed", "1e3"}, "from 0 to 18446744073709551615"},
        {{"--simulate", "0"}, "from 1 to 1000000"},
        {{"--simulate", "99999999999"}, "from 1 to 1000000"},
        {{"--size", "100000x100000"}, "from 64 to 8192"},
        {{"--size", "540x960x2"}, "from 64 to 8192"},
        {{"--size", "+540x960"}, "from 64 to 8192"},
        {{"--tune", "strikerDrag=nan"}, "strikerDrag: expected a decimal number from 0.2 to 20"},
        {{"--tune", "strikerDrag=inf"}, "from 0.2 to 20"},
        {{"--tune", "subPocketTriggerRadius=1e30"}, "from 10 to 200"},
        {{"--tune", "strikerMass=0"}, "from 1 to 100"},
        {{"--tune", "strikerMass=-1"}, "from 1 to 100"},
        {{"--tune", "strikerMass= 1"}, "from 1 to 100"},
        {{"--tune", "strikerMass=0x10"}, "from 1 to 100"},
        {{"--tune", "friction=1.5"}, "from 0 to 1"},
        {{"--tune", "gravity=1"}, "the names are launchSpeedMin"},
        {{"--tune", "strikerMass"}, "expected name=value"},
    };
    for (const Case& c : cases) {
        app::AppOptions o;
        std::string message = Parse(c.args, o);
        // An option wrongly accepted gives an empty message, in which nothing is found, so this
        // one check catches both a missing refusal and one with the wrong range. The label is cut
        // to 30 characters to keep the 5000 digits out of the log.
        EXPECT_NE(message.find(c.named), std::string::npos)
            << c.args[c.args.size() - 1].substr(0, 30) << ": " << message;
    }
    EXPECT_FLOAT_EQ(scenes::Tuning().strikerMass, scenes::TableTuning{}.strikerMass)
        << "nothing refused was set";
}

TEST_F(OptionChecks, PlainValuesInRangeAreReadAsDecimal) {
    app::AppOptions o;
    // 64 and 8192 are the two ends of the size range and friction=0 is the low end of its own, so
    // the limits are inclusive. The repeated --tune must apply both settings, not just the last.
    ASSERT_EQ(Parse({"--seconds", "2.5", "--seed", "010", "--size", "64x8192", "--simulate", "3", "--tune",
                     "strikerMass=12", "--tune", "friction=0"},
                    o),
              "");
    EXPECT_DOUBLE_EQ(o.seconds, 2.5);
    // Read as octal, "010" would be 8.
    EXPECT_EQ(o.seed, 10u) << "a leading zero is not octal";
    EXPECT_EQ(o.width, 64);
    EXPECT_EQ(o.height, 8192);
    EXPECT_EQ(o.simulate, 3);
    EXPECT_FLOAT_EQ(scenes::Tuning().strikerMass, 12);
    EXPECT_FLOAT_EQ(scenes::Tuning().friction, 0);
    app::AppOptions top;
    // Both values are the top of their range. A seed passed through a double would not survive:
    // the nearest double to 18446744073709551615 is 2^64, which no longer fits.
    ASSERT_EQ(Parse({"--seed", "18446744073709551615", "--seconds", "86400"}, top), "");
    EXPECT_EQ(top.seed, UINT64_MAX);
}

TEST_F(OptionChecks, AWebBaseIsAnHttpAddressWithAHostAndNothingElse) {
    struct Case {
        const char* address;
        bool accepted;
    };
    // The refused rows cover an empty host with and without the closing slash, a wrong scheme, and
    // line breaks, a space or a control byte inside the address. The escape \x7f ends at the
    // slash, which is no hex digit, so it stands for the single DEL byte.
    const Case cases[] = {
        {"http://127.0.0.1:8080/", true},
        {"https://games.example.org/icons/", true},
        {"http://", false},
        {"http:///", false},
        {"https://host", false},  // no "/" at the end
        {"file:///etc/", false},
        {"http://host/\r\nX-Injected: 1/", false},
        {"http://host/a b/", false},
        {"http://host/\x7f/", false},
    };
    for (const Case& c : cases) {
        app::AppOptions o;
        EXPECT_EQ(Parse({"--web-base", c.address}, o).empty(), c.accepted) << c.address;
    }
}

TEST_F(OptionChecks, AScreenshotIsNoLargerThanTheLargestWindow) {
    EXPECT_EQ(app::CheckScreenshotSize(8192, 8192, 1), "");
    EXPECT_EQ(app::CheckScreenshotSize(540, 960, 4), "");
    EXPECT_NE(app::CheckScreenshotSize(8192, 8192, 4), "");
    // Just over the limit on one side: 4097 × 2 is 8194, past 8192, while 4096 × 2 is exactly
    // 8192.
    EXPECT_NE(app::CheckScreenshotSize(4097, 4096, 2), "");
}

TEST_F(OptionChecks, AScreenshotGoesOnlyToANewNameOrARegularFile) {
    // The process id in the name keeps test processes running at the same time out of each other's
    // folder.
    const std::filesystem::path dir =
        std::filesystem::path(testing::TempDir()) / ("shots_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "folder");
    const std::string pipe = (dir / "pipe").string(), file = (dir / "old.png").string();
    // Opening a pipe for writing normally blocks until somebody reads it, and nobody reads this
    // one, so a check that opened its target that way would hang here.
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    {
        // Leaves an empty regular file behind, the case of overwriting an older screenshot.
        FILE* f = fopen(file.c_str(), "w");
        fclose(f);
    }
    struct Case {
        std::string path;
        bool accepted;
    };
    // "/dev/null" can be written to but is a device, not a regular file; new.png does not exist
    // yet, though its folder does.
    const Case cases[] = {
        {"", false},          {pipe, false}, {(dir / "folder").string(), false},
        {"/dev/null", false}, {file, true},  {(dir / "new.png").string(), true},
    };
    for (const Case& c : cases) {
        app::AppOptions o;
        std::string message = Parse({"--screenshot", c.path}, o);
        EXPECT_EQ(message.empty(), c.accepted) << "'" << c.path << "': " << message;
        if (c.accepted) {
            EXPECT_EQ(o.screenshot, c.path);
        }
    }
    // The refused pipe must still be a pipe afterwards, neither deleted nor replaced by a file.
    // The keyword struct is needed because stat also names the function called next.
    struct stat info {};
    ASSERT_EQ(stat(pipe.c_str(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
    std::filesystem::remove_all(dir);
}
