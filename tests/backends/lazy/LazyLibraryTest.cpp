// Libraries opened on first use: one that is there gives its functions and
// file; one that is not says so once and gives nothing, so its subsystem goes
// without it.
#include <gtest/gtest.h>

#include "../os/ServicesTestUtil.h"
#include "backends/lazy/LazyLibrary.h"

using engine::LazyLibrary;

TEST(LazyLibrary, APresentLibraryGivesItsFunctionsAndFile) {
    struct Case {
        // A reference, not a copy: both Svg rows work on the same library object, which the second
        // one finds loaded already.
        LazyLibrary& library;
        const char* function;
        const char* file;
    };
    const Case cases[] = {
        {LazyLibrary::Curl(), "curl_version", "libcurl"},
        {LazyLibrary::Mixer(), "Mix_Linked_Version", "SDL2_mixer"},
        {LazyLibrary::Image(), "IMG_Linked_Version", "SDL2_image"},
        {LazyLibrary::Svg(), "rsvg_handle_new_from_data", "librsvg"},
        {LazyLibrary::Svg(), "cairo_create", "librsvg"},  // from what librsvg links
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.function);
        // Stops here on failure, since the lookups below mean nothing without the library.
        ASSERT_TRUE(c.library.Load());
        EXPECT_TRUE(c.library.Loaded());
        EXPECT_NE(c.library.Symbol(c.function), nullptr);
        // Where the function exists, Require and Symbol agree; they part only where it is missing.
        EXPECT_EQ(c.library.Require(c.function), c.library.Symbol(c.function));
        EXPECT_EQ(c.library.Symbol("no_such_function_anywhere"), nullptr);
        // Only part of the name is compared, so the folder and the version suffix may differ
        // between machines.
        EXPECT_NE(c.library.Path().find(c.file), std::string::npos) << c.library.Path();
    }
}

TEST(LazyLibrary, AMissingLibraryIsSaidOnceAndGivesNothing) {
    testutil::LogCapture log;
    // An object of its own, so the failure it remembers does not touch the shared libraries.
    LazyLibrary missing("the test's library", "libcarrom-no-such-library.so.0");
    EXPECT_FALSE(missing.Loaded());
    EXPECT_FALSE(missing.Load());
    // The second try fails as well but must not warn again; nor may the lookup after it.
    EXPECT_FALSE(missing.Load());
    EXPECT_EQ(missing.Symbol("anything"), nullptr);
    EXPECT_EQ(missing.Path(), "");
    EXPECT_FALSE(missing.Loaded());
    EXPECT_EQ(log.Warnings(), 1) << log.All();
    EXPECT_NE(log.All().find("the test's library is unavailable"), std::string::npos) << log.All();
}

TEST(LazyLibraryDeathTest, ACallThroughAMissingFunctionStopsTheProgram) {
    LazyLibrary missing("the test's library", "libcarrom-no-such-library.so.0");
    // The call runs in a child process, so its end does not take the test run along. The text is
    // matched against what the child wrote to stderr.
    EXPECT_DEATH(missing.Require("anything"), "has no anything");
}
