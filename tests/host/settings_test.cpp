/*
 * Drives the settings command through storing, listing and resetting, and checks that rendering
 * picks up what was stored. The runs within a test share one configuration directory, so their
 * order matters: each sees the file the earlier ones left. Both the exact text of the file and the
 * pictures drawn from it are compared, with a fixed seed where two renders must match.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "host_fixture.h"

namespace {

using Settings = HostTest;

std::filesystem::path stored_file(const std::filesystem::path& config, const char* addon = "Moteswarm")
{
    return config / (std::string(addon) + ".settings");
}

// What `settings --set` stores is what the module accepted, and a run with
// it draws as a run with the same --set on the defaults.
TEST_F(Settings, RoundTripThroughTheModule)
{
    const Outcome first = run({ "settings" });
    EXPECT_EQ(first.status, 0) << first.err;
    EXPECT_NE(first.out.find("none stored"), std::string::npos) << first.out;
    // The newline in the pattern pins the whole value, so -3.5 would not pass.
    EXPECT_NE(first.out.find("gravity      float -3\n"), std::string::npos) << first.out;

    // Of these values only trail_length is expected to be changed by the module, from 200 to 24;
    // num_sparks must not be mentioned in a warning.
    const Outcome stored = run({ "settings", "--set", "num_sparks=40", "--set", "gravity=0.1", "--set",
        "trail_length=200", "--set", "blending=true" });
    EXPECT_EQ(stored.status, 0) << stored.err;
    EXPECT_NE(stored.err.find("trail_length 200 was replaced by the module with 24"), std::string::npos)
        << stored.err;
    EXPECT_EQ(stored.err.find("num_sparks"), std::string::npos) << stored.err;

    const std::string file = read_file(stored_file(config_dir()));
    // The float nearest to 0.1 prints as 0.100000001 with nine significant digits, which are
    // enough to read the same float back.
    for (const char* line : { "num_sparks   int32 40\n", "trail_length int32 24\n", "gravity      float 0.100000001\n",
             "blending     bool  true\n" })
        EXPECT_NE(file.find(line), std::string::npos) << "missing " << line << " in\n" << file;
    // A temporary or lock file still here after the command would fail this.
    for (const auto& entry : std::filesystem::directory_iterator(config_dir()))
        EXPECT_EQ(entry.path().filename(), "Moteswarm.settings") << "left behind: " << entry.path();

    const Outcome shown = run({ "settings" });
    EXPECT_EQ(shown.out, "# " + stored_file(config_dir()).string() + "\n" + file.substr(file.find("num_sparks")));

    const std::vector<std::string> seeded = std::vector<std::string> { "--seed", "9" } + small_screen;
    // The second run ignores the stored file and repeats the settings by hand. It leaves out
    // trail_length, so the match also needs the stored 24 to draw as the default does.
    EXPECT_EQ(render(seeded), render(seeded + std::vector<std::string> { "--settings", "/dev/null", "--set",
        "num_sparks=40", "--set", "gravity=0.1", "--set", "blending=true" }));
    // Without this check the match above would also pass if settings had no effect on the picture
    // at all.
    EXPECT_NE(render(seeded), render(seeded + std::vector<std::string> { "--settings", "/dev/null" }));

    const Outcome reset = run({ "settings", "--reset" });
    EXPECT_EQ(reset.status, 0);
    EXPECT_FALSE(std::filesystem::exists(stored_file(config_dir())));
    // Resetting again with no file present is reported on standard output.
    EXPECT_NE(run({ "settings", "--reset" }).out.find("no settings stored"), std::string::npos);
}

// A file as a person might write it, with comments, spacing and a key the
// module does not know; --set overrides for the run only.
TEST_F(Settings, HandWrittenFileAndOneRunOverrides)
{
    // write_file does not create directories, and no run has stored anything yet.
    std::filesystem::create_directories(config_dir());
    write_file(stored_file(config_dir()), "# mine\n\n  num_sparks   int32   3   # few\n"
                                          "colour string \"deep red\"\n");
    const Outcome shown = run({ "settings" });
    EXPECT_EQ(shown.status, 0) << shown.err;
    EXPECT_NE(shown.out.find("num_sparks   int32 3\n"), std::string::npos) << shown.out;

    const std::vector<std::string> seeded = std::vector<std::string> { "--seed", "9" } + small_screen;
    const std::string three = render(seeded);
    // The stored 3 must give way to 50 for this run.
    EXPECT_NE(render(seeded + std::vector<std::string> { "--set", "num_sparks=50" }), three);
    const Outcome again = run({ "settings" });
    EXPECT_EQ(again.out, shown.out) << "a --set on render must not be stored";
}

// Every type of field that the settings file knows, through a module that
// keeps them all: exact floats and doubles, strings that need quoting.
TEST_F(Settings, EveryTypeRoundTrips)
{
    // The values sit where a careless conversion would show: the big one is -(2^53 + 1), which a
    // double would round to -9007199254740992, and the ratio is the largest finite float. The
    // title holds quotes, a hash that must not start a comment, and a real tab.
    const std::vector<std::string> sets { "count=7", "big=-9007199254740993", "ratio=3.40282347e+38",
        "precise=0.1", "on=1", "title=a \"quoted\" #title\twith tab" };
    std::vector<std::string> args { "settings", "--add-on", PROBE_ADDON_PATH };
    for (const std::string& s : sets)
        args = args + std::vector<std::string> { "--set", s };
    const Outcome stored = run(args);
    EXPECT_EQ(stored.status, 0) << stored.err;
    // In the file the quotes and the tab are written as backslash escapes, and on=1 comes back as
    // true. Names and types are padded to the longest of each, "precise" and "double".
    const std::string expected = "count   int32  7\n"
                                 "big     int64  -9007199254740993\n"
                                 "ratio   float  3.40282347e+38\n"
                                 "precise double 0.10000000000000001\n"
                                 "on      bool   true\n"
                                 "title   string \"a \\\"quoted\\\" #title\\twith tab\"\n";
    EXPECT_NE(stored.out.find(expected), std::string::npos) << stored.out;

    // Read back by a saver, the stored values are the ones asked for.
    const Outcome shown = run({ "settings", "--add-on", PROBE_ADDON_PATH });
    EXPECT_NE(shown.out.find(expected), std::string::npos) << shown.out;
    EXPECT_TRUE(std::filesystem::exists(stored_file(config_dir(), "ProbeSaver")));

    const Outcome refused = run({ "settings", "--add-on", PROBE_ADDON_PATH, "--set", "count=11" });
    EXPECT_NE(refused.err.find("count 11 was replaced by the module with 5"), std::string::npos) << refused.err;
    // This is one more than the largest int64, so it must be refused rather than wrapped or
    // clamped.
    EXPECT_EQ(run({ "settings", "--add-on", PROBE_ADDON_PATH, "--set", "big=9223372036854775808" }).status, 2);
}

TEST_F(Settings, OtherFileOnRequest)
{
    const std::filesystem::path file = path("elsewhere.settings");
    EXPECT_EQ(run({ "settings", "--settings", file.string(), "--set", "num_sparks=20" }).status, 0);
    EXPECT_NE(read_file(file).find("num_sparks   int32 20"), std::string::npos);
    // Checked before the reset: naming another file must keep the command from even creating the
    // default directory.
    EXPECT_FALSE(std::filesystem::exists(config_dir()));
    EXPECT_EQ(run({ "settings", "--settings", file.string(), "--reset" }).status, 0);
    EXPECT_FALSE(std::filesystem::exists(file));
}

} // namespace
