// The window's question to a child process: the answer is its first line,
// and a child that fails, says nothing whole or takes too long gives none
// (the window then asks in process), never a hang.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "backends/render/GlProbe.h"

namespace {

TEST(GlProbeTest, TheAnswerIsTheFirstLineOfAChildThatExitsCleanly) {
    struct Case {
        const char* name;
        std::vector<std::string> argv;
        bool answered;
        std::string renderer;
    };
    const Case cases[] = {
        {.name = "a CPU driver",
         .argv = {"/bin/sh", "-c", "echo 'llvmpipe (LLVM 15.0.6, 256 bits)'; echo more"},
         .answered = true,
         .renderer = "llvmpipe (LLVM 15.0.6, 256 bits)"},
        {.name = "no GL", .argv = {"/bin/sh", "-c", "echo"}, .answered = true, .renderer = ""},
        {.name = "a failed child",
         .argv = {"/bin/sh", "-c", "echo llvmpipe; exit 3"},
         .answered = false,
         .renderer = ""},
        {.name = "a crashed child",
         .argv = {"/bin/sh", "-c", "echo llvmpipe; kill -SEGV $$"},
         .answered = false,
         .renderer = ""},
        {.name = "half a line", .argv = {"/bin/sh", "-c", "printf llvm"}, .answered = false, .renderer = ""},
    };
    for (const Case& c : cases) {
        engine::GlProbe probe;
        ASSERT_TRUE(probe.Start(c.argv)) << c.name;
        std::string renderer = "stale";
        EXPECT_EQ(probe.Finish(renderer, 10), c.answered) << c.name;
        EXPECT_EQ(renderer, c.answered ? c.renderer : "") << c.name;
    }
}

TEST(GlProbeTest, AChildThatTakesTooLongIsKilledAndNoChildIsNoAnswer) {
    {
        engine::GlProbe probe;
        ASSERT_TRUE(probe.Start({"/bin/sh", "-c", "sleep 30"}));
        const auto start = std::chrono::steady_clock::now();
        std::string renderer;
        EXPECT_FALSE(probe.Finish(renderer, 0.2));
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5))
            << "killed, not waited for";
        EXPECT_FALSE(probe.Finish(renderer)) << "asked twice: still no answer";
    }
    {
        engine::GlProbe probe;
        EXPECT_FALSE(probe.Start({"/no/such/program"}) && [&] {
            std::string renderer;
            return probe.Finish(renderer, 5);
        }());
    }
    {
        // Never asked for its answer: the destructor kills and reaps it.
        engine::GlProbe probe;
        ASSERT_TRUE(probe.Start({"/bin/sh", "-c", "sleep 30"}));
    }
    EXPECT_FALSE(engine::GlProbe::Enabled()) << "the tests answer no probe: windows ask in process";
}

}  // namespace
