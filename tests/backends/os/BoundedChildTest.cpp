// Work in a bounded child: its result comes back, and a child that loops,
// crashes or says too much costs the caller no more than the deadline.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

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

// Whether a process is still running (a zombie nobody reaps counts as gone).
bool Running(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return false;
    const size_t close = line.rfind(')');
    return close != std::string::npos && close + 2 < line.size() && line[close + 2] != 'Z';
}

// A caller that ends while its child still works (a game quitting while a
// picture is decoded) must not leave the child behind, whether the child
// spins or sleeps for ever; nor may a child outlive its own deadline.
TEST(BoundedChild, TheChildDoesNotOutliveItsCallerOrItsDeadline) {
    struct Case {
        const char* what;
        bool killCaller;
        void (*work)();
    } cases[] = {
        {"caller killed, child asleep", true, [] { ::pause(); }},
        {"caller killed, child spinning", true,
         [] {
             for (volatile bool f = true; f;) {
             }
         }},
        {"caller stopped, child asleep", false, [] { ::pause(); }},
    };
    for (const Case& c : cases) {
        int pids[2];
        ASSERT_EQ(::pipe(pids), 0);
        const pid_t caller = ::fork();
        ASSERT_GE(caller, 0);
        if (caller == 0) {
            ::close(pids[0]);
            ChildLimits limits;
            limits.seconds = c.killCaller ? 60 : 1;
            std::string output, error;
            const int into = pids[1];
            void (*work)() = c.work;
            RunInBoundedChild(
                [into, work](std::string&) {
                    const pid_t self = ::getpid();
                    if (::write(into, &self, sizeof self) != sizeof self) return false;
                    work();
                    return true;
                },
                limits, output, error);
            ::_exit(0);
        }
        ::close(pids[1]);
        pid_t child = 0;
        ASSERT_EQ(::read(pids[0], &child, sizeof child), static_cast<ssize_t>(sizeof child)) << c.what;
        ::close(pids[0]);
        // Killed, or stopped so that it can kill nothing: either way only the
        // child's own bounds are left.
        ::kill(caller, c.killCaller ? SIGKILL : SIGSTOP);
        bool gone = false;
        for (int i = 0; i < 100 && !gone; ++i) {
            gone = !Running(child);
            if (!gone) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        if (!gone) ::kill(child, SIGKILL);
        ::kill(caller, SIGKILL);
        ::waitpid(caller, nullptr, 0);
        EXPECT_TRUE(gone) << c.what << ": the child outlived its bounds";
    }
}

}  // namespace
