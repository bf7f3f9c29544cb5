#include <gtest/gtest.h>

#include <regex>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstring>

#include "host_fixture.h"
#include "settings/settings_files.h"
#include "settings/toml_text.h"

namespace {

using Settings = HostTest;

std::filesystem::path stored_file(const std::filesystem::path& config, const char* addon = "Moteswarm")
{
    return config / (std::string(addon) + ".toml");
}

const std::string default_table = "[Moteswarm]\nblending = false\ngravity = -3.0\nnum_sparks = 16\ntrail_length = 24\n";

// What `settings --set` stores is what was asked and the saver accepts, and
// a run with it draws as a run with the same --set on the defaults.
TEST_F(Settings, RoundTripThroughTheModule)
{
    const Outcome first = run({ "settings" });
    EXPECT_EQ(first.status, 0) << first.err;
    EXPECT_EQ(first.out,
        "# " + stored_file(config_dir()).string() + " (none stored: the saver's defaults)\n" + default_table);

    const Outcome stored = run(
        { "settings", "--set", "num_sparks=40", "--set", "gravity=0.1", "--set", "blending=true" });
    EXPECT_EQ(stored.status, 0) << stored.err;
    EXPECT_EQ(stored.err, "");
    const std::string file = read_file(stored_file(config_dir()));
    EXPECT_EQ(file, "[Moteswarm]\nblending = true\ngravity = 0.1\nnum_sparks = 40\ntrail_length = 24\n");
    for (const auto& entry : std::filesystem::directory_iterator(config_dir())) {
        const std::string name = entry.path().filename().string();
        EXPECT_TRUE(name == "Moteswarm.toml" || name == ".Moteswarm.toml.lock") << "left behind: " << name;
    }

    const Outcome shown = run({ "settings" });
    EXPECT_EQ(shown.out, "# " + stored_file(config_dir()).string() + "\n" + file);

    const std::vector<std::string> seeded = std::vector<std::string> { "--seed", "9" } + small_screen;
    EXPECT_EQ(render(seeded),
        render(seeded
            + std::vector<std::string> { "--settings", "/dev/null", "--set", "num_sparks=40", "--set", "gravity=0.1",
                "--set", "blending=true" }));
    EXPECT_NE(render(seeded), render(seeded + std::vector<std::string> { "--settings", "/dev/null" }));

    const Outcome reset = run({ "settings", "--reset" });
    EXPECT_EQ(reset.status, 0);
    EXPECT_FALSE(std::filesystem::exists(stored_file(config_dir())));
    EXPECT_NE(run({ "settings", "--reset" }).out.find("no settings stored"), std::string::npos);
}

// A value the saver refuses is not stored, and the message names the key,
// the value and what the saver accepts; the stored value stays.
TEST_F(Settings, RefusedValueStoresNothing)
{
    struct Case {
        std::vector<std::string> sets;
        std::string said;
    };
    const std::vector<Case> cases {
        { { "num_sparks=1000" }, "num_sparks=1000: the saver accepts 2 to 512 and uses 16 instead" },
        { { "num_sparks=1" }, "num_sparks=1: the saver accepts 2 to 512" },
        { { "trail_length=129" }, "trail_length=129: the saver accepts 3 to 128" },
        { { "gravity=5.02" }, "gravity=5.02: the saver accepts -10.01 to 5.01" },
        { { "gravity=-10.02" }, "gravity=-10.02: the saver accepts -10.01 to 5.01" },
        { { "trail_length=30", "num_sparks=600" }, "num_sparks=600" },
    };
    ASSERT_EQ(run({ "settings", "--set", "num_sparks=64" }).status, 0);
    const std::string stored = read_file(stored_file(config_dir()));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.said);
        std::vector<std::string> args { "settings" };
        for (const std::string& s : c.sets)
            args = args + std::vector<std::string> { "--set", s };
        const Outcome o = run(args);
        EXPECT_EQ(o.status, 2);
        EXPECT_NE(o.err.find(c.said), std::string::npos) << o.err;
        EXPECT_EQ(o.out, "");
        EXPECT_EQ(read_file(stored_file(config_dir())), stored);
    }

    // For one run, a refused value is replaced by the default, with a warning.
    const Outcome one_run = run(
        { "render", "--size", "8x8", "--frames", "1", "--set", "num_sparks=1000", "--png", path("o.png").string() });
    EXPECT_EQ(one_run.status, 0) << one_run.err;
    EXPECT_NE(one_run.err.find("warning: num_sparks=1000: the saver accepts 2 to 512 and uses 16 instead"),
        std::string::npos)
        << one_run.err;
}

// A file as a person might write it: integers for floats, a key the saver
// does not know and another add-on's table, both kept on rewrite; values of
// the wrong type or out of range are replaced by the defaults with a warning.
// Without a usable XDG_CONFIG_HOME (unset, as on most desktops, empty, or
// relative, which must be ignored) the settings live in ~/.config.
struct ConfigHomeCase {
    const char* name;
    std::string xdg_config_home;
};

class ConfigHomeFallback : public HostTest, public testing::WithParamInterface<ConfigHomeCase> {};

TEST_P(ConfigHomeFallback, StoresUnderHomeDotConfig)
{
    const std::filesystem::path home = path("home");
    std::filesystem::create_directories(home);
    const std::map<std::string, std::string> env { { "XDG_CONFIG_HOME", GetParam().xdg_config_home },
        { "HOME", home.string() } };
    const std::filesystem::path file = stored_file(home / ".config" / "moteswarm");

    const Outcome stored = run({ "settings", "--set", "num_sparks=40" }, env);
    EXPECT_EQ(stored.status, 0) << stored.err;
    EXPECT_NE(read_file(file).find("num_sparks = 40\n"), std::string::npos) << read_file(file);
    EXPECT_FALSE(std::filesystem::exists(config_dir()));

    const Outcome shown = run({ "settings" }, env);
    EXPECT_EQ(shown.status, 0) << shown.err;
    EXPECT_EQ(shown.out, "# " + file.string() + "\n" + read_file(file));
}

INSTANTIATE_TEST_SUITE_P(Settings, ConfigHomeFallback,
    testing::Values(ConfigHomeCase { "Unset", unset_variable }, ConfigHomeCase { "Empty", "" },
        ConfigHomeCase { "Relative", "config" }),
    [](const testing::TestParamInfo<ConfigHomeCase>& info) { return std::string(info.param.name); });

TEST_F(Settings, HandWrittenFile)
{
    std::filesystem::create_directories(config_dir());
    write_file(stored_file(config_dir()),
        "# mine\n[Moteswarm]\nnum_sparks = 3\ngravity = -6\n"
        "trail_length = 2.5\nblending = 1\ncolour = \"deep red\"\n"
        "[Other]\nspeed = 3\n");
    const Outcome shown = run({ "settings" });
    EXPECT_EQ(shown.status, 0) << shown.err;
    EXPECT_NE(shown.out.find("gravity = -6.0\nnum_sparks = 3\ntrail_length = 24\n"), std::string::npos) << shown.out;
    EXPECT_NE(shown.err.find("trail_length = 2.5 is not int32; the saver uses its default"), std::string::npos)
        << shown.err;
    EXPECT_NE(shown.err.find("blending = 1 is not bool"), std::string::npos) << shown.err;

    const std::vector<std::string> seeded = std::vector<std::string> { "--seed", "9" } + small_screen;
    const std::string three = render(seeded
            + std::vector<std::string> { "--settings", "/dev/null", "--set", "num_sparks=3", "--set", "gravity=-6" },
        "--raw", true);
    EXPECT_EQ(render(seeded, "--raw", true), three);
    EXPECT_NE(render(seeded + std::vector<std::string> { "--set", "num_sparks=50" }, "--raw", true), three);
    EXPECT_EQ(run({ "settings" }).out, shown.out) << "a --set on render must not be stored";

    ASSERT_EQ(run({ "settings", "--set", "num_sparks=5" }).status, 0);
    EXPECT_EQ(read_file(stored_file(config_dir())),
        "[Moteswarm]\nblending = false\ncolour = 'deep red'\ngravity = -6.0\nnum_sparks = 5\ntrail_length = 24\n\n"
        "[Other]\nspeed = 3\n");
}

// A table of the add-on's that a header's name made first, then extended
// by dotted keys under the add-on's own header, as TOML allows: read, and
// stored over with everything kept.
TEST_F(Settings, DottedKeysUnderAnImplicitTable)
{
    const std::filesystem::path file = path("s.toml");
    write_file(file, "[Moteswarm.extra.deep]\nk = 1\n[Moteswarm]\nextra.more = 1\nnum_sparks = 40\n");
    const Outcome shown = run({ "settings", "--settings", file.string() });
    EXPECT_EQ(shown.status, 0) << shown.err;
    EXPECT_EQ(shown.err, "");
    EXPECT_NE(shown.out.find("num_sparks = 40\n"), std::string::npos) << shown.out;
    const Outcome set = run({ "settings", "--settings", file.string(), "--set", "num_sparks=41" });
    EXPECT_EQ(set.status, 0) << set.err;
    EXPECT_EQ(read_file(file),
        "[Moteswarm]\nblending = false\ngravity = -3.0\nnum_sparks = 41\ntrail_length = 24\n\n"
        "[Moteswarm.extra]\nmore = 1\n\n[Moteswarm.extra.deep]\nk = 1\n");
}

// Every type of field that the settings file knows, through a saver that
// keeps them all: exact floats and doubles, strings that need quoting.
TEST_F(Settings, EveryTypeRoundTrips)
{
    const std::vector<std::string> sets { "count=7", "big=-9007199254740993", "ratio=3.40282347e+38", "precise=0.1",
        "on=1", "title=a \"quoted\" #title\twith tab" };
    std::vector<std::string> args { "settings", "--add-on", PROBE_ADDON_PATH };
    for (const std::string& s : sets)
        args = args + std::vector<std::string> { "--set", s };
    const Outcome stored = run(args);
    EXPECT_EQ(stored.status, 0) << stored.err;
    const std::string expected = "[ProbeSaver]\nbig = -9007199254740993\ncount = 7\non = true\nprecise = 0.1\n"
                                 "ratio = 3.4028235e+38\ntitle = 'a \"quoted\" #title\twith tab'\n";
    EXPECT_NE(stored.out.find(expected), std::string::npos) << stored.out;

    // Read back by a saver, the stored values are the ones asked for.
    const Outcome shown = run({ "settings", "--add-on", PROBE_ADDON_PATH });
    EXPECT_NE(shown.out.find(expected), std::string::npos) << shown.out;
    EXPECT_EQ(shown.err, "");

    const Outcome refused = run({ "settings", "--add-on", PROBE_ADDON_PATH, "--set", "count=11" });
    EXPECT_EQ(refused.status, 2);
    EXPECT_NE(refused.err.find("count=11: the saver does not take it and uses 5 instead"), std::string::npos)
        << refused.err;
    EXPECT_EQ(run({ "settings", "--add-on", PROBE_ADDON_PATH, "--set", "big=9223372036854775808" }).status, 2);
}

TEST_F(Settings, OtherFileOnRequest)
{
    const std::filesystem::path file = path("elsewhere.toml");
    EXPECT_EQ(run({ "settings", "--settings", file.string(), "--set", "num_sparks=20" }).status, 0);
    EXPECT_NE(read_file(file).find("num_sparks = 20"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(config_dir()));
    EXPECT_EQ(run({ "settings", "--settings", file.string(), "--reset" }).status, 0);
    EXPECT_FALSE(std::filesystem::exists(file));
}

// Four writers at once, each changing its own key, round after round: every
// change is kept.
TEST_F(Settings, ConcurrentWritersLoseNothing)
{
    constexpr int rounds = 10;
    const std::vector<std::string> keys { "num_sparks", "trail_length", "gravity", "blending" };
    for (int round = 0; round < rounds; round++) {
        const std::vector<std::string> values { std::to_string(10 + round), std::to_string(30 + round),
            std::to_string(round - 5), round % 2 ? "true" : "false" };
        std::vector<Started> writers;
        for (size_t k = 0; k < keys.size(); k++)
            writers.push_back(start({ "settings", "--set", keys[k] + "=" + values[k] }));
        for (const Started& w : writers)
            EXPECT_EQ(wait_program(w).status, 0);
        const std::string file = read_file(stored_file(config_dir()));
        for (size_t k = 0; k < keys.size(); k++) {
            const std::string line = keys[k] + " = " + values[k] + (k == 2 ? ".0" : "") + "\n";
            EXPECT_NE(file.find(line), std::string::npos) << "round " << round << " lost " << line << file;
        }
    }
}

// A writer that holds the lock and never lets go (a stopped process) costs
// the others a bounded wait: each gives up with the holder named, and the
// stored file is as it was.
TEST_F(Settings, StoppedLockHolderIsNamedAndNothingChanges)
{
    ASSERT_EQ(run({ "settings", "--set", "num_sparks=64" }).status, 0);
    const std::string stored = read_file(stored_file(config_dir()));
    const StoppedLockHolder holder(stored_file(config_dir()));
    const std::vector<std::vector<std::string>> writers { { "settings", "--set", "num_sparks=65" },
        { "settings", "--reset" } };
    std::vector<Started> started;
    for (const std::vector<std::string>& args : writers)
        started.push_back(start(args));
    for (size_t i = 0; i < writers.size(); i++) {
        SCOPED_TRACE(writers[i].back());
        const Outcome o = wait_program(started[i]);
        EXPECT_EQ(o.status, 1) << o.err;
        EXPECT_NE(o.err.find("process " + std::to_string(holder.pid()) + " ("), std::string::npos) << o.err;
        EXPECT_NE(o.err.find(", stopped)"), std::string::npos) << o.err;
        EXPECT_NE(o.err.find(stored_file(config_dir()).string() + " is as it was"), std::string::npos) << o.err;
    }
    EXPECT_EQ(read_file(stored_file(config_dir())), stored);
}

// What --settings names is the user's: anything but a regular file is
// refused for a write; a link is followed and kept; the mode is kept.
TEST_F(Settings, StoreNeverDestroysWhatItNames)
{
    const std::filesystem::path fifo = path("fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::filesystem::create_directory(path("dir"));
    std::filesystem::create_symlink("/proc/self/environ", path("environ"));
    const std::string kernel = "it is not a regular file but one the kernel makes";
    const std::vector<std::pair<std::string, std::string>> targets { { "/dev/null", "it is not a regular file" },
        { fifo.string(), "it is not a regular file" }, { path("dir").string(), "it is a directory" },
        { path("environ").string(), kernel }, { "/proc/self/environ", kernel },
        { "/sys/kernel/mm/transparent_hugepage/enabled", kernel }, { "/proc/self/new.toml", kernel } };
    for (const auto& [target, said] : targets) {
        for (const std::vector<std::string>& change :
            { std::vector<std::string> { "--set", "num_sparks=7" }, std::vector<std::string> { "--reset" } }) {
            SCOPED_TRACE(target + " " + change[0]);
            const Outcome o = run(std::vector<std::string> { "settings", "--settings", target } + change);
            EXPECT_EQ(o.status, 2);
            EXPECT_NE(o.err.find("cannot store settings in " + target + ": " + said), std::string::npos) << o.err;
        }
    }
    struct stat st;
    ASSERT_EQ(stat("/dev/null", &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));
    ASSERT_EQ(lstat(fifo.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));

    const std::filesystem::path real = path("real.toml"), link = path("link.toml");
    write_file(real, "[Moteswarm]\nnum_sparks = 3\n");
    chmod(real.c_str(), 0604);
    std::filesystem::create_symlink(real, link);
    // Left by a writer killed midway.
    write_file(path(".real.toml.moteswarm-AbC123"), "partial");
    ASSERT_EQ(run({ "settings", "--settings", link.string(), "--set", "num_sparks=9" }).status, 0);
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_NE(read_file(real).find("num_sparks = 9"), std::string::npos);
    ASSERT_EQ(stat(real.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0604u);
    EXPECT_FALSE(std::filesystem::exists(path(".real.toml.moteswarm-AbC123")));
}

// Files that cannot be settings: each is named with the reason, the run goes
// on with the defaults without blocking or reading without end, and a --set
// changes nothing.
TEST_F(Settings, UnreadableFilesAreReportedAndLeftAlone)
{
    const std::filesystem::path fifo = path("fifo"), zero = path("zero"), huge = path("huge.toml");
    const std::filesystem::path deep = path("deep.toml");
    std::string parts = "[Moteswarm]\na";
    while (parts.size() < max_settings_size - 10)
        parts += ".a";
    write_file(deep, parts + " = 1\n");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::filesystem::create_symlink("/dev/zero", zero);
    write_file(huge, "[Moteswarm]\n");
    std::filesystem::resize_file(huge, 100u << 20);
    struct Case {
        std::filesystem::path file;
        std::string said;
        int set_status;
    };
    const std::vector<Case> cases {
        { fifo, "it is not a regular file", 2 },
        { zero, "is larger than a settings file can be", 2 },
        { huge, "is larger than a settings file can be", 2 },
        { path(""), "it is a directory", 2 },
        { deep, "deep.toml:2:1: a key of more than 1000 parts", 2 },
        { "/proc/self/environ", "it is not a regular file but one the kernel makes", 2 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const Outcome shown = run({ "settings", "--settings", c.file.string() });
        EXPECT_EQ(shown.status, 0) << shown.err;
        EXPECT_NE(shown.err.find(c.said), std::string::npos) << shown.err;
        EXPECT_NE(shown.out.find("num_sparks = 16"), std::string::npos) << shown.out;
        const Outcome set = run({ "settings", "--settings", c.file.string(), "--set", "num_sparks=7" });
        EXPECT_EQ(set.status, c.set_status) << set.err;
    }
    EXPECT_EQ(std::filesystem::file_size(huge), 100u << 20);
    EXPECT_EQ(read_file(deep), parts + " = 1\n");
    EXPECT_TRUE(std::filesystem::is_symlink(zero));

    // Eighty thousand keys, most of the cap in the form the program writes,
    // are read in linear time and kept.
    std::string many = "[Moteswarm]\n";
    for (int i = 0; i < 80000; i++)
        many += "k" + std::to_string(i) + " = 1\n";
    write_file(path("many.toml"), many);
    ASSERT_EQ(run({ "settings", "--settings", path("many.toml").string(), "--set", "num_sparks=7" }).status, 0);
    const std::string kept = read_file(path("many.toml"));
    EXPECT_NE(kept.find("k79999 = 1\n"), std::string::npos);
    EXPECT_NE(kept.find("num_sparks = 7\n"), std::string::npos);
}

// A write that fails (a read-only directory, a file-size limit as a quota
// would give) is named with its reason, and the stored file stays whole.
TEST_F(Settings, FailedWriteKeepsTheStoredFile)
{
    // Larger than the limit below; the program's messages are smaller.
    std::filesystem::create_directories(config_dir());
    write_file(stored_file(config_dir()), "[Other]\nnotes = '" + std::string(8192, 'x') + "'\n");
    ASSERT_EQ(run({ "settings", "--set", "num_sparks=64" }).status, 0);
    const std::string stored = read_file(stored_file(config_dir()));

    struct rlimit old_limit;
    getrlimit(RLIMIT_FSIZE, &old_limit);
    const struct rlimit small {
        4096, old_limit.rlim_max
    };
    // Inherited by the child: writes past 4 KiB fail with EFBIG.
    std::signal(SIGXFSZ, SIG_IGN);
    setrlimit(RLIMIT_FSIZE, &small);
    const Outcome limited = run({ "settings", "--set", "num_sparks=65" });
    setrlimit(RLIMIT_FSIZE, &old_limit);
    std::signal(SIGXFSZ, SIG_DFL);
    EXPECT_EQ(limited.status, 1);
    EXPECT_NE(limited.err.find("cannot write " + stored_file(config_dir()).string() + ": File too large"),
        std::string::npos)
        << limited.err;
    EXPECT_EQ(read_file(stored_file(config_dir())), stored);

    if (geteuid() != 0) {
        chmod(config_dir().c_str(), 0500);
        const Outcome read_only = run({ "settings", "--set", "num_sparks=66" });
        chmod(config_dir().c_str(), 0700);
        EXPECT_EQ(read_only.status, 1);
        EXPECT_NE(read_only.err.find("Permission denied"), std::string::npos) << read_only.err;
        EXPECT_EQ(read_file(stored_file(config_dir())), stored);
    }
    for (const auto& entry : std::filesystem::directory_iterator(config_dir())) {
        const std::string name = entry.path().filename().string();
        EXPECT_TRUE(name == "Moteswarm.toml" || name == ".Moteswarm.toml.lock") << "left behind: " << name;
    }
}

// `--set` never stores a file that it could not read back, nor one whose
// confirmation it cannot print: the stored file is kept and the reason said.
TEST_F(Settings, SetStoresOnlyWhatCanBeReadBack)
{
    std::filesystem::create_directories(config_dir());
    // Just under the cap; the add-on's table would take it over.
    const std::string head = "[Other]\nnotes = '", tail = "'\n";
    const std::string full = head + std::string(max_settings_size - 10 - head.size() - tail.size(), 'x') + tail;
    write_file(stored_file(config_dir()), full);
    const Outcome over = run({ "settings", "--set", "num_sparks=5" });
    EXPECT_EQ(over.status, 1);
    EXPECT_NE(over.err.find("larger than a settings file can be"), std::string::npos) << over.err;
    EXPECT_EQ(read_file(stored_file(config_dir())), full);

    std::filesystem::remove(stored_file(config_dir()));
    const Outcome closed = wait_program(
        start({ "settings", "--set", "num_sparks=5" }, {}, Streams { "", -1, true, "" }));
    EXPECT_EQ(closed.status, 1);
    EXPECT_NE(closed.err.find("nothing stored"), std::string::npos) << closed.err;
    EXPECT_FALSE(std::filesystem::exists(stored_file(config_dir())));
}

// Settings of earlier versions are not read: the program says where they
// are and how to store them again.
TEST_F(Settings, EarlierFormIsReported)
{
    std::filesystem::create_directories(config_dir());
    write_file(config_dir() / "Moteswarm.settings", "num_sparks int32 40\n");
    const Outcome o = run({ "settings" });
    EXPECT_EQ(o.status, 0);
    EXPECT_NE(o.err.find("Moteswarm.settings holds settings in the form of earlier versions"), std::string::npos)
        << o.err;
    EXPECT_NE(o.out.find("num_sparks = 16"), std::string::npos);
}

// Any key TOML allows is read, kept and written back so that it reads the
// same: non-ASCII characters, quotes, dots.
TEST_F(Settings, AnyKeyIsKept)
{
    const std::filesystem::path file = path("s.toml");
    write_file(file, "[Moteswarm]\n\"caf\u00e9\" = 1\n\"A'1\" = 2\ntitle = \"caf\u00e9\" # d\u00e9j\u00e0\n");
    const Outcome shown = run({ "settings", "--settings", file.string() });
    EXPECT_EQ(shown.status, 0);
    EXPECT_EQ(shown.err, "");
    ASSERT_EQ(run({ "settings", "--settings", file.string(), "--set", "num_sparks=3" }).status, 0);
    EXPECT_EQ(read_file(file),
        "[Moteswarm]\n\"A'1\" = 2\nblending = false\n\"caf\u00e9\" = 1\ngravity = -3.0\n"
        "num_sparks = 3\ntitle = 'caf\u00e9'\ntrail_length = 24\n");
}

// A key or a table header of as many dotted parts as the reader takes, or
// arrays nested as deep: every reader and writer takes it, on a stack of
// 1 MiB.
TEST_F(Settings, DeepStructuresOnASmallStack)
{
    std::string parts = "a";
    for (size_t i = 2; i < TomlDocument::max_depth; i++)
        parts += ".a";
    struct Case {
        const char* name;
        std::string text;
        bool other_table; // kept by --reset
    };
    const std::vector<Case> cases {
        { "dotted key", "[Moteswarm]\nnum_sparks = 40\n" + parts + " = 1\n", false },
        { "header", "[Moteswarm]\nnum_sparks = 40\n[" + parts + "]\nk = 1\n", true },
        { "nested arrays",
            "[Moteswarm]\nnum_sparks = 40\nk = " + std::string(TomlDocument::max_depth - 1, '[')
                + std::string(TomlDocument::max_depth - 1, ']') + "\n",
            false },
    };
    struct rlimit old_limit;
    getrlimit(RLIMIT_STACK, &old_limit);
    const struct rlimit small {
        1 << 20, old_limit.rlim_max
    };
    std::filesystem::create_directories(config_dir());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        write_file(stored_file(config_dir()), c.text);
        // Inherited by the child's main thread.
        setrlimit(RLIMIT_STACK, &small);
        const Outcome shown = run({ "settings" });
        const Outcome rendered = run({ "render", "--size", "8x8", "--frames", "1", "--png", path("o.png").string() });
        const Outcome set = run({ "settings", "--set", "num_sparks=41" });
        const std::string after_set = read_file(stored_file(config_dir()));
        const Outcome again = run({ "settings", "--set", "num_sparks=42" });
        const Outcome reset = run({ "settings", "--reset" });
        setrlimit(RLIMIT_STACK, &old_limit);
        EXPECT_EQ(shown.status, 0) << shown.err;
        EXPECT_EQ(shown.err, "");
        EXPECT_NE(shown.out.find("num_sparks = 40"), std::string::npos);
        EXPECT_EQ(rendered.status, 0) << rendered.err;
        EXPECT_EQ(set.status, 0) << set.err;
        EXPECT_NE(after_set.find("num_sparks = 41"), std::string::npos);
        EXPECT_EQ(again.status, 0) << again.err;
        EXPECT_EQ(reset.status, 0) << reset.err;
        EXPECT_EQ(std::filesystem::exists(stored_file(config_dir())), c.other_table);
    }
}

// The table of what the saver accepts is one: the help shows it, and the
// README's table says the same, row for row.
TEST_F(Settings, AcceptedRangesInHelpAndReadme)
{
    const Outcome help = run({ "settings", "--help" });
    const std::string readme = read_file(std::filesystem::path(MOTESWARM_SOURCE_DIR) / "README.md");
    const std::regex help_row(R"(\n  ([a-z_]+) +(int32|float|bool) +(\S+) +([^\n]+))");
    const std::regex readme_row(R"(\n\| `([a-z_]+)` \| (int32|float|bool) \| ([^|]+) \| ([^|]+) \|)");
    std::vector<std::string> helped, documented;
    for (auto it = std::sregex_iterator(help.out.begin(), help.out.end(), help_row); it != std::sregex_iterator(); ++it)
        helped.push_back((*it)[1].str() + " " + (*it)[2].str() + " " + (*it)[3].str() + " " + (*it)[4].str());
    for (auto it = std::sregex_iterator(readme.begin(), readme.end(), readme_row); it != std::sregex_iterator(); ++it)
        documented.push_back((*it)[1].str() + " " + (*it)[2].str() + " " + (*it)[3].str() + " " + (*it)[4].str());
    EXPECT_EQ(helped.size(), 4u) << help.out;
    EXPECT_EQ(documented, helped);
    // The limits read back as what the saver takes, not as a float's digits.
    EXPECT_NE(help.out.find("-10.01 to 5.01"), std::string::npos) << help.out;
}

// The ends of the range, as written, are taken: each as the nearest float
// inside, the float nearest to -10.01 itself lying outside.
TEST_F(Settings, RangeEndsAsWrittenAreTaken)
{
    for (const char* value : { "-10.01", "5.01" }) {
        const Outcome set = run({ "settings", "--set", std::string("gravity=") + value });
        EXPECT_EQ(set.status, 0) << value << ": " << set.err;
        EXPECT_EQ(set.err.find("accepts"), std::string::npos) << set.err;
    }
}

} // namespace
