/*
 * Runs render with a probe add-on and checks which calls the add-on logs, and in what order.
 * calls() does the run and returns the log as lines. Two tests compare the whole list, so an extra
 * call fails them as much as a missing one, and the third looks only at its first two lines and
 * its last.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

#include "host_fixture.h"

namespace {

// What the probe add-on logs of the host's calls, one call a line.
class Contract : public HostTest {
protected:
    std::vector<std::string> calls(const std::vector<std::string>& args)
    {
        const std::string log = path("probe.log").string();
        const Outcome o = run(
            std::vector<std::string> { "render", "--add-on", PROBE_ADDON_PATH, "--raw", path("out.raw").string() }
                + args,
            { { "PROBE_LOG", log } });
        // EXPECT rather than ASSERT, because gtest's ASSERT macros need a function that returns
        // void.
        EXPECT_EQ(o.status, 0) << o.err;
        std::vector<std::string> lines;
        std::istringstream in(read_file(log));
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }
};

std::string first_rand(unsigned seed)
{
    std::srand(seed);
    return std::to_string(std::rand());
}

// A row of 64 pixels at 16 bits needs 128 bytes, so a bpr of 280 shows that the wider stride asked
// for reaches the add-on. The rectangles include their last pixel: 64x48 ends at 63,47.
const std::string direct_fields = " bpr 280 bpp 16 format 0x5 window 0,0,63,47 clip 0,0,63,47 list 1 0,0,63,47"
                                  " layout 1 orientation 0";

TEST_F(Contract, CallsInTheHostsOrder)
{
    const std::vector<std::string> expected {
        "instantiate image valid",
        "start preview 0 bounds 0,0,63,47 attached 1",
        "direct start on another thread" + direct_fields,
        "draw 0 on the drawing thread rand " + first_rand(42),
        "draw 1 on the drawing thread",
        "draw 2 on the drawing thread",
        "direct stop on another thread" + direct_fields,
        "direct start on another thread moved kept" + direct_fields,
        "draw 3 on the drawing thread",
        "draw 4 on the drawing thread",
        "stop",
        "delete",
    };
    // Five frames with a reconnect every 3 give a single one, between draw 2 and draw 3.
    EXPECT_EQ(calls({ "--size", "64x48", "--format", "rgb16", "--stride", "280", "--frames", "5", "--seed", "42",
                  "--reconnect-every", "3" }),
        expected);
}

// The settings are learnt from a saver of their own, made and deleted before
// the one that runs.
TEST_F(Contract, OverridesAskTheModuleFirst)
{
    const std::vector<std::string> log = calls({ "--size", "8x8", "--frames", "1", "--set", "count=3" });
    // Ends the test here if the log is too short for the indexing below.
    ASSERT_GE(log.size(), 5u);
    EXPECT_EQ(log[0], "instantiate image valid");
    EXPECT_EQ(log[1], "delete");
    EXPECT_EQ(log.back(), "delete");
}

TEST_F(Contract, NoDirectMeansNoDirectConnected)
{
    const std::vector<std::string> expected {
        "instantiate image valid",
        "start preview 0 bounds 0,0,7,3 attached 1",
        // No --seed: the saver's own seeding stands.
        "draw 0 on the drawing thread rand " + first_rand(1),
        "draw 1 on the drawing thread",
        "stop",
        "delete",
    };
    EXPECT_EQ(calls({ "--size", "8x4", "--frames", "2", "--no-direct" }), expected);
}

} // namespace
