// Work in a bounded child: its result comes back, and a child that loops,
// crashes or says too much costs the caller no more than the deadline.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>

#include "backends/os/BoundedChild.h"

namespace {

using engine::ChildLimits;
using engine::RunInBoundedChild;

TEST(BoundedChild, ResultComesBackAndFailureCarriesItsReason) {
    struct Case {
        const char* what;
        std::function<bool(std::string&)> work;
        bool ok;
        std::string text;  // the output, or the error
    };
    const Case cases[] = {
        {.what = "a result",
         .work =
             [](std::string& out) {
                 out = std::string(100000, 'x') + "end";
                 return true;
             },
         .ok = true,
         .text = std::string(100000, 'x') + "end"},
        {.what = "an empty result", .work = [](std::string&) { return true; }, .ok = true, .text = ""},
        {.what = "a refusal",
         .work =
             [](std::string& out) {
                 out = "not a picture";
                 return false;
             },
         .ok = false,
         .text = "not a picture"},
        {.what = "a crash",
         .work = [](std::string&) -> bool { std::abort(); },
         .ok = false,
         .text = "the work crashed (signal 6)"},
        {.what = "an exit without a word",
         .work = [](std::string&) -> bool { ::_exit(0); },
         .ok = false,
         .text = "the work ended without a result"},
        {.what = "too much",
         .work =
             [](std::string& out) {
                 out.assign(2000, 'y');
                 return true;
             },
         .ok = false,
         .text = "the result is larger than 1000 bytes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ChildLimits limits;
        limits.outputBytes = 1000 + (c.ok ? 200000 : 0);
        std::string output = "stale", error;
        EXPECT_EQ(RunInBoundedChild(c.work, limits, output, error), c.ok);
        EXPECT_EQ(c.ok ? output : error, c.text);
    }
}

// The child shares nothing back but its message: what it changes stays its own.
TEST(BoundedChild, TheCallersMemoryIsUntouched) {
    int value = 1;
    std::string output, error;
    ASSERT_TRUE(RunInBoundedChild(
        [&value](std::string& out) {
            value = 2;
            out = std::to_string(value);
            return true;
        },
        {}, output, error));
    EXPECT_EQ(output, "2");
    EXPECT_EQ(value, 1);
}

TEST(BoundedChild, AChildThatNeverFinishesIsKilledAtItsDeadline) {
    ChildLimits limits;
    limits.seconds = 0.3;
    std::string output, error;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(RunInBoundedChild(
        [](std::string&) {
            volatile bool forever = true;
            while (forever) {
            }
            return true;
        },
        limits, output, error));
    EXPECT_EQ(error, "the work did not finish in time");
    // Returned at the deadline, not at the child's end (which is never): the
    // bound is loose, a hang would stop the test at its own timeout.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
}

}  // namespace
