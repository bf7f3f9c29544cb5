/*
 * Runs a copy of the program in which one part, a shared object, has been removed or replaced, and
 * checks the error that follows. Each entry of part_cases goes through the same test body: copy
 * the program, damage the named part, run the command, then compare the status and the message.
 * The build tree is only read, so the damage stays in the copy.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "case_names.h"
#include "host_fixture.h"

namespace {

// The program copied with its kits, add-on and parts, so that a part can be
// taken away or replaced.
class Parts : public HostTest {
protected:
    // Keeps the program and its library directory in the same places under the prefix as in the
    // build tree; the tests count on the copy loading its parts from there. copy_file throws if
    // its target exists, so this works once for a given prefix.
    std::filesystem::path copy_program()
    {
        const std::filesystem::path built(MOTESWARM_BUILD_DIR);
        std::filesystem::path prefix = path("prefix");
        std::filesystem::create_directories(prefix / MOTESWARM_INSTALL_BINDIR);
        std::filesystem::create_directories(prefix / MOTESWARM_INSTALL_LIBDIR);
        std::filesystem::copy_file(built / MOTESWARM_INSTALL_BINDIR / "moteswarm",
            prefix / MOTESWARM_INSTALL_BINDIR / "moteswarm");
        std::filesystem::copy(built / MOTESWARM_INSTALL_LIBDIR / "moteswarm",
            prefix / MOTESWARM_INSTALL_LIBDIR / "moteswarm", std::filesystem::copy_options::recursive);
        return prefix;
    }
    std::filesystem::path part_file(const std::filesystem::path& prefix, const std::string& name)
    {
        return prefix / MOTESWARM_INSTALL_LIBDIR / "moteswarm" / ("libmoteswarm-" + name + ".so");
    }
};

enum class Damage { missing, not_elf, no_header, other_release };

struct PartCase {
    const char* what;
    const char* part;
    Damage damage;
    std::vector<std::string> args;
    const char* reason;
};

// Two of the reasons end after a colon, so whatever follows it in the message is left unchecked.
const PartCase part_cases[] = {
    { "run without the window part", "window", Damage::missing, { "run", "--frames", "1" },
        "libmoteswarm-window.so: No such file or directory" },
    { "configure with a window part that is no ELF file", "window", Damage::not_elf, { "configure" },
        "libmoteswarm-window.so is not a loadable shared object: it is not an ELF file" },
    { "the hack's own window from a shared object that is no part", "window", Damage::no_header,
        { "--window", "--frames", "1" }, "libmoteswarm-window.so has no moteswarm_window_part: " },
    { "run with a window part of another release", "window", Damage::other_release, { "run", "--frames", "1" },
        "libmoteswarm-window.so is from moteswarm 0.1, not " MOTESWARM_EXPECTED_VERSION ": reinstall the program" },
    { "render to a PNG without the encoders", "encoders", Damage::missing,
        { "render", "--frames", "1", "--png", "out.png" }, "libmoteswarm-encoders.so: No such file or directory" },
    { "render to an animation with no encoders in their part", "encoders", Damage::no_header,
        { "render", "--frames", "1", "--animation", "out.webp" },
        "libmoteswarm-encoders.so has no moteswarm_encoders_part: " },
};

class BrokenPart : public Parts, public testing::WithParamInterface<PartCase> {};

// A part that cannot serve is named with what is wrong with it, the program
// ends as for an add-on that is not one, and no file is written.
TEST_P(BrokenPart, IsNamedWithWhatFailed)
{
    const PartCase& c = GetParam();
    const std::filesystem::path prefix = copy_program();
    const std::filesystem::path part = part_file(prefix, c.part);
    // Removed in every case: copy_file below does not overwrite an existing file, and for
    // Damage::missing this is the whole damage.
    std::filesystem::remove(part);
    switch (c.damage) {
    case Damage::missing: break;
    case Damage::not_elf: write_file(part, "not a part\n"); break;
    case Damage::no_header: std::filesystem::copy_file(FACTORYLESS_ADDON_PATH, part); break;
    case Damage::other_release: std::filesystem::copy_file(STALE_PART_PATH, part); break;
    }

    std::vector<std::string> args = c.args;
    // An output given as out.png becomes path("out.png"), which is where the last check looks for
    // a file that the run should not have made.
    for (std::string& a : args) {
        if (a.starts_with("out."))
            a = path(a).string();
    }
    // With both variables unset, a run cannot find a display through them and open a window on the
    // desktop of whoever runs the tests.
    const Outcome o = run(args, { { "DISPLAY", unset_variable }, { "WAYLAND_DISPLAY", unset_variable } },
        (prefix / MOTESWARM_INSTALL_BINDIR / "moteswarm").string());
    EXPECT_EQ(o.status, 2) << o.err;
    EXPECT_NE(o.err.find(std::string("moteswarm: error: the program's ") + c.part + " part "), std::string::npos)
        << o.err;
    EXPECT_NE(o.err.find(c.reason), std::string::npos) << o.err;
    EXPECT_FALSE(std::filesystem::exists(path("out.png")) || std::filesystem::exists(path("out.webp")));
}

INSTANTIATE_TEST_SUITE_P(Parts, BrokenPart, testing::ValuesIn(part_cases), NamedByWhat());

} // namespace
