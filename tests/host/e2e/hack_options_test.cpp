/*
 * Runs the program with a table of command lines and checks its exit status and what it writes to
 * standard error. In the table, status 2 goes with a command line or window variable that is
 * refused, and status 1 with one that gets past the options and then fails at the display. That
 * difference lets a row prove that an option is accepted although nothing is ever drawn. A
 * separate test checks that the help text names the options.
 */
#include <gtest/gtest.h>

#include "host_fixture.h"

// The hack's command line, up to the display: these runs have none.
namespace {

using HackOptions = HostTest;

// One row of the table. `what` appears only in failure messages, so it should tell the row apart
// from its neighbours.
struct HackRun {
    const char* what;
    std::vector<std::string> args;
    int status;
    std::vector<std::string> said; // each must appear in stderr
    // Text that must not appear in stderr. With its default, a row that forbids nothing can leave
    // it out.
    std::vector<std::string> unsaid = {};
    // Handed to the program on every run, so it replaces a value inherited from the session the
    // tests run in.
    std::string xscreensaver_window = "";
};

TEST_F(HackOptions, EachRunSaysWhatWasWrong)
{
    // Limits are tested right at the edge: 0x20000000 is 2 to the 29th, one more than 29 bits can
    // hold, and gravity 5.01 is taken where 5.02 is not. An option typed with one dash is reported
    // with two, as `-delay -1` gives `--delay`, but an unknown one is quoted as typed, as `-roots`
    // is.
    const std::vector<HackRun> runs {
        { "window id not a number", { "--window-id", "window" }, 2, { "--window-id", "not a window id" } },
        { "window id of zero", { "--window-id", "0" }, 2, { "--window-id" } },
        { "window id past 29 bits", { "--window-id", "0x20000000" }, 2, { "--window-id" } },
        { "window id with trailing text", { "--window-id", "0x40285Dz" }, 2, { "--window-id" } },
        { "a setting without a target", { "--num-sparks", "40" }, 2, { "--root", "--window-id" } },
        { "a target with a command", { "--root", "render", "--png", "x.png" }, 2, { "command word", "render" } },
        { "sparks not a number", { "--root", "--num-sparks", "many" }, 2, { "--num-sparks", "many" } },
        { "trail not an integer", { "--root", "--trail-length", "2.5" }, 2, { "--trail-length", "2.5" } },
        { "gravity not a number", { "--root", "--gravity", "down" }, 2, { "--gravity", "down" } },
        { "blending both ways", { "--root", "--blending", "--no-blending" }, 2, { "--blending", "--no-blending" } },
        { "drawing both ways", { "--root", "--direct", "--no-direct" }, 2, { "--direct", "--no-direct" } },
        { "frames of zero", { "--root", "--frames", "0" }, 2, { "--frames", "0" } },
        { "single-dash unknown option", { "-roots" }, 2, { "-roots" } },
        { "unknown options, named in the order given", { "--root", "--zeta", "-alpha" }, 2,
            { "not expected: --zeta -alpha" } },
        { "own window and the root window", { "-window", "-root" }, 2, { "--window", "--root" } },
        { "defaults and a settings file", { "--root", "--defaults", "--settings", "/dev/null" }, 2,
            { "--defaults", "--settings" } },
        { "delay below zero", { "--root", "-delay", "-1" }, 2, { "--delay", "-1" } },
        { "delay not a number", { "--root", "-delay", "soon" }, 2, { "--delay", "soon" } },
        { "visual without a name", { "--root", "-visual" }, 2, { "--visual" } },
        { "geometry of words", { "-window", "-geometry", "big" }, 2, { "--geometry", "'big' is not a geometry" } },
        { "geometry of no width", { "-window", "-geometry", "0x10+1+1" }, 2, { "--geometry", "0x10+1+1" } },
        { "geometry half a place", { "-window", "-geometry", "10x10+5" }, 2, { "--geometry", "10x10+5" } },
        { "display without a name", { "-window", "-display" }, 2, { "--display" } },
        // Past the options: the display named is the one that fails to open.
        { "display named", { "-root", "-display", "nowhere:99" }, 1, { "nowhere:99" } },
        { "display named, double dash", { "--window-id", "0x40285D", "--display=nowhere:98" }, 1, { "nowhere:98" } },
        // Past the options: each of the framework's is taken.
        { "framework options",
            { "-root", "-install", "-noinstall", "-mono", "-visual", "default", "-fps", "-no-fps", "-delay", "20000",
                "-defaults" },
            1, { "DISPLAY is not set" } },
        // Past the options, the settings are made before the display is opened.
        { "sparks the module refuses", { "--root", "--num-sparks", "1000" }, 1,
            { "num_sparks=1000: the saver accepts 2 to 512 and uses 16 instead", "display" } },
        { "gravity past the slider", { "--root", "--gravity", "5.02" }, 1, { "gravity=5.02", "instead", "display" } },
        { "gravity at the slider's high end", { "-root", "--gravity", "5.01" }, 1, { "display" }, { "instead" } },
        { "gravity at the slider's low end", { "-root", "--gravity", "-10.01" }, 1, { "display" }, { "instead" } },
        { "single-dash window id", { "-window-id", "0x40285D", "--blending", "--trail-length", "128" }, 1,
            { "display" }, { "instead" } },
        { "window id in decimal", { "--window-id=4194305", "--no-blending" }, 1, { "display" } },
        // xsecurelock hands the window over in decimal.
        { "XSCREENSAVER_WINDOW in decimal", { "--root" }, 1, { "display" }, {}, "4194305" },
        { "a bad XSCREENSAVER_WINDOW", { "--root" }, 2, { "XSCREENSAVER_WINDOW", "0xzz" }, {}, "0xzz" },
    };
    // The checks are EXPECT, not ASSERT, so one failing row does not hide the rows after it.
    for (const HackRun& r : runs) {
        // Both variables are set on each run. Without that, a developer's own DISPLAY would reach
        // the program, and the rows that expect status 1 could open a real screen.
        const Outcome o = run(r.args, { { "DISPLAY", "" }, { "XSCREENSAVER_WINDOW", r.xscreensaver_window } });
        // A program that dies of a signal has status -1, which matches no row, so a crash cannot
        // pass for a refusal.
        EXPECT_EQ(o.status, r.status) << r.what << "\n" << o.err;
        // A plain, case-sensitive substring search: the order of the strings in a row does not
        // matter, but the spelling and quotes do.
        for (const std::string& s : r.said)
            EXPECT_NE(o.err.find(s), std::string::npos) << r.what << ": '" << s << "' not in\n" << o.err;
        // "instead" is part of the message about a replaced value, so its absence shows that a
        // value such as gravity 5.01 was kept.
        for (const std::string& s : r.unsaid)
            EXPECT_EQ(o.err.find(s), std::string::npos) << r.what << ": '" << s << "' in\n" << o.err;
    }
}

TEST_F(HackOptions, HelpListsTheHack)
{
    // No display is overridden here: help has to end with status 0 wherever the tests run.
    const Outcome o = run({ "--help" });
    EXPECT_EQ(o.status, 0);
    // Help is looked for on standard output, while the refusals above are looked for on standard
    // error.
    for (const char* option :
        { "--root", "--window-id", "--num-sparks", "--trail-length", "--gravity", "--blending", "--defaults", "--fps",
            "--delay", "--window", "--install", "--visual", "--mono", "--geometry", "--display" })
        EXPECT_NE(o.out.find(option), std::string::npos) << option;
}

} // namespace
