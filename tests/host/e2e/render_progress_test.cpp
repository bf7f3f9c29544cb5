// The progress line of a render run as a script runs it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "host_fixture.h"

namespace {

using RenderProgress = HostTest;

// Run with stderr a pipe, as from a script: no control characters, and with
// --verbose one line that sums the run up.
TEST_F(RenderProgress, OffATerminal)
{
    const std::vector<std::string> args = std::vector<std::string> { "render", "--seed", "1" } + small_screen
        + std::vector<std::string> { "--png", path("out.png").string() };
    const Outcome plain = run(args);
    EXPECT_EQ(plain.status, 0) << plain.err;
    EXPECT_EQ(plain.err, "");
    const Outcome verbose = run(args + std::vector<std::string> { "--verbose" });
    EXPECT_EQ(verbose.status, 0) << verbose.err;
    EXPECT_EQ(verbose.err.rfind("rendering: 60 of 60 frames in ", 0), 0u) << verbose.err;
    EXPECT_EQ(std::count(verbose.err.begin(), verbose.err.end(), '\n'), 1) << verbose.err;
    const Outcome both = run(args + std::vector<std::string> { "--verbose", "--quiet" });
    EXPECT_EQ(both.status, 2) << "--quiet and --verbose together: " << both.err;
}

} // namespace
