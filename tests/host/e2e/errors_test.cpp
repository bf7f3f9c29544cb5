/*
 * Checks how the program fails: with which exit status, with which words on stderr, and without
 * leaving an output file behind. Most of it is a table of bad command lines, each run as a test of
 * its own by one parameterized body that holds them all to the same rules. The tests after the
 * table cover help, which succeeds, and a settings file that is corrupt or unreadable, which a
 * render survives but storing a setting does not.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>

#include "host_fixture.h"

namespace {

// One row of the table: a command line, the environment it needs and how it must fail. In the rows
// below, status 1 goes with a display that cannot be opened or an output that cannot be written,
// and status 2 with the rest, such as bad options, add-ons that fail and unusable settings.
struct BadRun {
    const char* what;
    std::vector<std::string> args;
    int status;
    // Each must appear in stderr.
    std::vector<std::string> said;
    // The default lets a row that needs no variables leave this out.
    std::map<std::string, std::string> env = {};
};

// Stands for the output file of each run, which lives in the test's own
// directory: no run may make it.
const std::string output = "<output>";

// The messages about an unknown key or a value of the wrong type must hold this list word for
// word, so a change to the default module's settings, their order or their types has to be made
// here too.
const std::string keys = "num_sparks (int32), trail_length (int32), gravity (float), blending (bool)";

const std::vector<BadRun> bad_runs {
    { "no add-on file", { "render", "--add-on", "/nonexistent/Saver", "--png", output }, 2,
        { "/nonexistent/Saver", "No such file" } },
    { "add-on not a shared object", { "render", "--add-on", MOTESWARM_PROGRAM_SOURCE_FILE, "--png", output }, 2,
        { "not a loadable shared object" } },
    { "add-on without factory", { "render", "--add-on", FACTORYLESS_ADDON_PATH, "--png", output }, 2,
        { FACTORYLESS_ADDON_PATH, "has no instantiate_screen_saver" } },
    { "factory returns null", { "render", "--add-on", PROBE_ADDON_PATH, "--png", output }, 2, { "returned no saver" },
        { { "PROBE_REFUSE", "1" } } },
    { "factory throws", { "render", "--add-on", PROBE_ADDON_PATH, "--png", output }, 2,
        { PROBE_ADDON_PATH, "instantiate_screen_saver failed: the probe was told to throw" },
        { { "PROBE_THROW", "1" } } },
    { "InitCheck reports an error", { "render", "--add-on", PROBE_ADDON_PATH, "--png", output }, 2,
        { PROBE_ADDON_PATH, "InitCheck reports B_NO_INIT" }, { { "PROBE_INIT_ERROR", "1" } } },
    { "StartSaver reports an error", { "render", "--add-on", PROBE_ADDON_PATH, "--png", output }, 2,
        { PROBE_ADDON_PATH, "StartSaver reports B_ERROR" }, { { "PROBE_START_ERROR", "1" } } },
    { "settings of a factory that returns null", { "settings", "--add-on", PROBE_ADDON_PATH }, 2,
        { "returned no saver" }, { { "PROBE_REFUSE", "1" } } },
    { "no output", { "render" }, 2, { "--png", "--raw", "--animation" } },
    { "size without height", { "render", "--size", "64x", "--png", output }, 2, { "--size", "64x" } },
    { "size of zero", { "render", "--size", "0x48", "--png", output }, 2, { "--size", "0x48" } },
    { "size too large", { "render", "--size", "64x16384", "--png", output }, 2, { "--size", "64x16384" } },
    { "size not numbers", { "render", "--size", "wide", "--png", output }, 2, { "--size", "wide" } },
    { "unknown format", { "render", "--format", "rgb8", "--png", output }, 2, { "--format", "rgb8" } },
    { "stride short of a row", { "render", "--size", "64x48", "--format", "rgb24", "--stride", "191", "--png", output },
        2, { "--stride", "191", "192" } },
    { "no frames", { "render", "--frames", "0", "--png", output }, 2, { "--frames", "0" } },
    { "frames not a number", { "render", "--frames", "many", "--png", output }, 2, { "--frames", "many" } },
    { "negative seed", { "render", "--seed", "-1", "--png", output }, 2, { "--seed", "-1" } },
    { "reconnect of zero", { "render", "--reconnect-every", "0", "--png", output }, 2, { "--reconnect-every", "0" } },
    { "reconnect without direct access", { "render", "--no-direct", "--reconnect-every", "2", "--png", output }, 2,
        { "--no-direct", "--reconnect-every" } },
    { "unknown option", { "render", "--colour", "red", "--png", output }, 2, { "--colour" } },
    { "unknown command", { "play" }, 2, { "play" } },
    { "no command", {}, 2, { "give a command" } },
    { "missing settings file", { "render", "--settings", "/nonexistent/s", "--png", output }, 2,
        { "--settings", "/nonexistent/s" } },
    { "unknown --set key", { "render", "--set", "speed=3", "--png", output }, 2, { "speed", keys } },
    { "--set value of the wrong type", { "render", "--set", "num_sparks=2.5", "--png", output }, 2,
        { "num_sparks", "2.5", keys } },
    { "--set bool value", { "render", "--set", "blending=maybe", "--png", output }, 2, { "blending", "maybe" } },
    { "--set without a value", { "render", "--set", "num_sparks", "--png", output }, 2, { "--set", "num_sparks" } },
    { "stored --set of an unknown key", { "settings", "--set", "speed=3" }, 2, { "speed", keys } },
    { "--set and --reset", { "settings", "--set", "num_sparks=3", "--reset" }, 2, { "--set", "--reset" } },
    { "run with no display", { "run", "--frames", "1" }, 1, { "cannot open the display", "DISPLAY is not set" },
        { { "DISPLAY", "" }, { "SDL_VIDEODRIVER", "" } } },
    { "run of no frames", { "run", "--frames", "0" }, 2, { "--frames", "0" } },
    { "run drawing both ways", { "run", "--no-direct", "--direct" }, 2, { "--direct", "--no-direct" } },
    { "run window of zero width", { "run", "--size", "0x48" }, 2, { "--size", "0x48" } },
    { "configure with no add-on file", { "configure", "--add-on", "/nonexistent/Saver" }, 2,
        { "/nonexistent/Saver", "No such file" } },
    // Nothing is stored when the window cannot open (the settings file
    // here is the path that must not appear).
    { "configure without a display", { "configure", "--settings", output }, 1, { "cannot open the display" },
        { { "DISPLAY", "" }, { "SDL_VIDEODRIVER", "x11" } } },
    // An empty path names no file: it is not taken for the default.
    { "render with an empty add-on", { "render", "--add-on", "", "--png", output }, 2,
        { "--add-on: an empty path names no file" } },
    { "run with an empty add-on", { "run", "--add-on", "" }, 2, { "--add-on: an empty path names no file" } },
    { "settings with an empty add-on", { "settings", "--add-on", "" }, 2, { "--add-on: an empty path names no file" } },
    { "configure with an empty add-on", { "configure", "--add-on", "" }, 2,
        { "--add-on: an empty path names no file" } },
    { "hack with an empty add-on", { "--add-on", "", "--window-id", "1" }, 2,
        { "--add-on: an empty path names no file" } },
    { "settings with an empty settings file", { "settings", "--settings", "", "--set", "num_sparks=3" }, 2,
        { "--settings: an empty path names no file" } },
    { "configure with an empty settings file", { "configure", "--settings", "" }, 2,
        { "--settings: an empty path names no file" } },
    // What the user gave is quoted with its control characters escaped, so
    // that it neither rewrites the line nor starts one.
    { "--set key with control characters", { "settings", "--set", "num_sparks\x1b[2K\rgravity=5" }, 2,
        { "unknown key 'num_sparks\\u001B[2K\\rgravity'" } },
    { "--set value with control characters", { "render", "--set", "num_sparks=1\x1b[2K", "--png", output }, 2,
        { "not '1\\u001B[2K'" } },
    { "--set with a line end", { "settings", "--set", "a\nmoteswarm: error: b=1" }, 2,
        { "unknown key 'a\\nmoteswarm: error: b'" } },
    { "option value with control characters", { "render", "--size", "8x\x1b[2K", "--png", output }, 2,
        { "8x\\u001B[2K" } },
    { "unexpected argument with control characters", { "render", "--png", output, "x\x7f\r" }, 2, { "x\\u007F\\r" } },
    { "add-on path with control characters", { "render", "--add-on", "/nonexistent/\x1b]0;title\x07", "--png", output },
        2, { "/nonexistent/\\u001B]0;title\\u0007" } },
    { "output that cannot be written", { "render", "--size", "8x8", "--frames", "1", "--png", "/nonexistent/o.png" }, 1,
        { "/nonexistent/o.png" } },
};

// "--set and --reset" -> SetAndReset: a case's name as the test's.
std::string case_name(const testing::TestParamInfo<BadRun>& info)
{
    // gtest takes only letters, digits and underscores in these names, and each must be unique.
    // Two descriptions that differ only in punctuation, such as "--set key" and "set key", would
    // both become SetKey and clash.
    std::string name;
    bool word_start = true;
    for (const char c : std::string(info.param.what)) {
        // The cast matters because isalnum() is undefined for a negative char.
        if (std::isalnum(static_cast<unsigned char>(c)) == 0) {
            word_start = true;
            continue;
        }
        // Only the first letter of a word is changed, so capitals inside one survive: "InitCheck
        // reports an error" becomes InitCheckReportsAnError.
        name += word_start ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c;
        word_start = false;
    }
    return name;
}

class BadRuns : public HostTest, public testing::WithParamInterface<BadRun> {};

// Runs one row. The checks on its result are all EXPECTs, so a failing row reports everything that
// is wrong with it at once.
TEST_P(BadRuns, FailWithAClearMessage)
{
    const BadRun& bad = GetParam();
    const std::filesystem::path out = path("out.png");
    // A copy, since the parameter is const and the placeholder has to be replaced.
    std::vector<std::string> args = bad.args;
    for (std::string& arg : args) {
        // Only an argument that is the placeholder as a whole is replaced, not one that contains
        // it.
        if (arg == output)
            arg = out.string();
    }
    const Outcome o = run(args, bad.env);
    EXPECT_EQ(o.status, bad.status) << o.err;
    const size_t lines = size_t(std::count(o.err.begin(), o.err.end(), '\n'));
    // Counts control characters other than the line end, DEL included. Without the cast, a byte of
    // 0x80 or more would be negative where char is signed, and UTF-8 text in a message would count
    // as control characters.
    EXPECT_EQ(std::count_if(o.err.begin(), o.err.end(),
                  [](char c) { return c != '\n' && (static_cast<unsigned char>(c) < 0x20 || c == 0x7F); }),
        0)
        << o.err;
    // This limit alone would let one injected line pass; a line end from an argument is caught by
    // the escaped text that its row expects in `said`.
    EXPECT_LE(lines, 2u) << o.err;
    for (const std::string& words : bad.said)
        EXPECT_NE(o.err.find(words), std::string::npos) << "missing '" << words << "' in: " << o.err;
    // Errors belong on stderr alone, so that whoever reads the program's output never takes a
    // message for data.
    EXPECT_EQ(o.out, "");
    // Says something only for rows that name the placeholder; for the others the file could not
    // exist anyway.
    EXPECT_FALSE(std::filesystem::exists(out)) << "an output file was made";
}

INSTANTIATE_TEST_SUITE_P(Errors, BadRuns, testing::ValuesIn(bad_runs), case_name);

using Errors = HostTest;

// Help that was asked for is a success: status 0 and the text on stdout, where the bad runs above
// must print nothing.
TEST_F(Errors, HelpOnEveryCommand)
{
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>> { { "--help" },
             { "render", "--help" }, { "settings", "--help" }, { "configure", "--help" } }) {
        const Outcome o = run(args);
        EXPECT_EQ(o.status, 0) << args[0];
        EXPECT_NE(o.out.find("Usage: moteswarm"), std::string::npos) << o.out;
    }
}

// A settings file that cannot be used is named with its line, the run goes
// on with the module's defaults, and the file stays as it was.
TEST_F(Errors, CorruptSettingsFileIsLeftAlone)
{
    std::filesystem::create_directories(config_dir());
    const std::filesystem::path file = config_dir() / "Moteswarm.toml";
    const std::string corrupt = "[Moteswarm]\nnum_sparks = 40\n\ngravity = -3 extra\n";
    write_file(file, corrupt);

    const std::filesystem::path png = path("out.raw");
    // No --settings here, so the program finds the file at its default place. The fixed seed makes
    // the pixels comparable with those of a second run.
    const std::vector<std::string> args = std::vector<std::string> { "render", "--seed", "5" } + small_screen;
    const Outcome o = run(args + std::vector<std::string> { "--raw", png.string() });
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_NE(o.err.find(file.string() + ":4:14:"), std::string::npos) << o.err;
    EXPECT_EQ(read_file(file), corrupt);
    // /dev/null reads as an empty settings file and so gives the defaults. Equal pixels mean that
    // the bad file was dropped as a whole, its valid num_sparks included.
    EXPECT_EQ(read_file(png),
        render(std::vector<std::string> { "--seed", "5", "--settings", "/dev/null" } + small_screen));

    const Outcome shown = run({ "settings" });
    EXPECT_EQ(shown.status, 0) << shown.err;
    EXPECT_NE(shown.err.find(file.string() + ":4:14:"), std::string::npos) << shown.err;
    // The default of 16, not the 40 of the file's valid line.
    EXPECT_NE(shown.out.find("num_sparks = 16"), std::string::npos) << shown.out;

    // Storing over it would lose what the person wrote.
    const Outcome stored = run({ "settings", "--set", "num_sparks=30" });
    // Unlike the render, storing has to fail, and its message must point to --reset as the way
    // out.
    EXPECT_EQ(stored.status, 2);
    EXPECT_NE(stored.err.find("--reset"), std::string::npos) << stored.err;
    EXPECT_EQ(read_file(file), corrupt);

    // A file that cannot be read at all.
    std::filesystem::remove(file);
    // A directory in the file's place cannot be read as a file even by root, whom permission bits
    // would not stop. The file has to be removed first, as create_directory() does not replace it.
    std::filesystem::create_directory(file);
    const Outcome unreadable = run(args + std::vector<std::string> { "--raw", png.string() });
    // Still a success: as with the corrupt file, the problem is reported and the render goes on.
    EXPECT_EQ(unreadable.status, 0) << unreadable.err;
    EXPECT_NE(unreadable.err.find("cannot read " + file.string()), std::string::npos) << unreadable.err;
}

} // namespace
