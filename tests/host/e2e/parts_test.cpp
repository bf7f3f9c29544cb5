/*
 * Runs a private copy of the program after one of its shared objects has been removed, replaced or
 * altered, and checks that the run refuses it by name. The Parts fixture makes the copy and finds
 * a part in it, and tamper edits the ELF headers of a file there. The table of cases drives
 * BrokenPart, which damages one part per case; the last test does the same to the add-on. Both
 * expect exit status 2, a message that says what is wrong, and no output file.
 */
#include <gtest/gtest.h>

#include <link.h>

#include <filesystem>

#include "case_names.h"
#include "host_fixture.h"

namespace {

// The program copied with its kits, add-on and parts, so that a part can be
// taken away or replaced.
class Parts : public HostTest {
protected:
    // The copy keeps the relative places of the binary and library folders, and the build tree
    // itself is never damaged. Both parent folders are made first, since neither copy call creates
    // missing parents.
    std::filesystem::path copy_program()
    {
        const std::filesystem::path built(MOTESWARM_BUILD_DIR);
        std::filesystem::path prefix = path("prefix");
        std::filesystem::create_directories(prefix / MOTESWARM_INSTALL_BINDIR);
        std::filesystem::create_directories(prefix / MOTESWARM_INSTALL_LIBDIR);
        std::filesystem::copy_file(built / MOTESWARM_INSTALL_BINDIR / "moteswarm",
            prefix / MOTESWARM_INSTALL_BINDIR / "moteswarm");
        // Without the recursive option the add-ons folder below this one would be left out.
        std::filesystem::copy(built / MOTESWARM_INSTALL_LIBDIR / "moteswarm",
            prefix / MOTESWARM_INSTALL_LIBDIR / "moteswarm", std::filesystem::copy_options::recursive);
        return prefix;
    }
    std::filesystem::path part_file(const std::filesystem::path& prefix, const std::string& name)
    {
        return prefix / MOTESWARM_INSTALL_LIBDIR / "moteswarm" / ("libmoteswarm-" + name + ".so");
    }
};

// The first four leave the part absent or put another file in its place; the last two need the
// original bytes and go through tamper.
enum class Damage { missing, not_elf, no_header, other_release, header_count, dynamic_moved };

// The shared object at `file` with its last program header dropped from the
// count, or its dynamic section's address moved: either crashed the dynamic
// loader once.
void tamper(const std::filesystem::path& file, Damage damage)
{
    std::string bytes = read_file(file);
    auto* header = reinterpret_cast<ElfW(Ehdr)*>(bytes.data());
    if (damage == Damage::header_count)
        header->e_phnum--;
    for (int i = 0; damage == Damage::dynamic_moved && i < header->e_phnum; i++) {
        // The program header table starts e_phoff bytes into the file. Only the PT_DYNAMIC entry's
        // address changes, by 65536 bytes; the section's contents stay where they are.
        auto* segment = reinterpret_cast<ElfW(Phdr)*>(bytes.data() + header->e_phoff) + i;
        if (segment->p_type == PT_DYNAMIC)
            segment->p_vaddr += 0x10000;
    }
    // With the name removed first, the changed bytes go into a new file instead of over the old
    // one.
    std::filesystem::remove(file);
    write_file(file, bytes);
}

// Starts with a space because it is appended to a reason that ends in the file's name, as in
// "libmoteswarm-window.so is damaged or ...".
constexpr const char* not_built_here
    = " is damaged or is not the one this program was built with: reinstall the program";

struct PartCase {
    const char* what;
    // The middle of the file name: "window" stands for libmoteswarm-window.so. The error message
    // is expected to use the same word.
    const char* part;
    Damage damage;
    std::vector<std::string> args;
    // The full text for a missing or non-ELF part; for other damage only the file name, which the
    // test completes with not_built_here.
    const char* reason;
};

const PartCase part_cases[] = {
    { "run without the window part", "window", Damage::missing, { "run", "--frames", "1" },
        "libmoteswarm-window.so: No such file or directory" },
    { "configure with a window part that is no ELF file", "window", Damage::not_elf, { "configure" },
        "libmoteswarm-window.so is not a loadable shared object: it is not an ELF file" },
    { "the hack's own window from a shared object that is no part", "window", Damage::no_header,
        { "--window", "--frames", "1" }, "libmoteswarm-window.so" },
    { "run with a window part of another release", "window", Damage::other_release, { "run", "--frames", "1" },
        "libmoteswarm-window.so" },
    { "run with the window part's dynamic section moved", "window", Damage::dynamic_moved, { "run", "--frames", "1" },
        "libmoteswarm-window.so" },
    { "render to a PNG without the encoders", "encoders", Damage::missing,
        { "render", "--frames", "1", "--png", "out.png" }, "libmoteswarm-encoders.so: No such file or directory" },
    { "render to an animation with no encoders in their part", "encoders", Damage::no_header,
        { "render", "--frames", "1", "--animation", "out.webp" }, "libmoteswarm-encoders.so" },
    { "render with a program header fewer in the encoders", "encoders", Damage::header_count,
        { "render", "--frames", "1", "--png", "out.png" }, "libmoteswarm-encoders.so" },
};

class BrokenPart : public Parts, public testing::WithParamInterface<PartCase> {};

// A part that cannot serve is named with what is wrong with it, the program
// ends as for an add-on that is not one, and no file is written.
TEST_P(BrokenPart, IsNamedWithWhatFailed)
{
    const PartCase& c = GetParam();
    const std::filesystem::path prefix = copy_program();
    const std::filesystem::path part = part_file(prefix, c.part);
    // tamper reads the part, so it must still be there for those two cases. The others remove it
    // first, as copy_file fails on a target that exists.
    const bool replaced = c.damage != Damage::header_count && c.damage != Damage::dynamic_moved;
    if (replaced)
        std::filesystem::remove(part);
    switch (c.damage) {
    case Damage::missing: break;
    case Damage::not_elf: write_file(part, "not a part\n"); break;
    case Damage::no_header: std::filesystem::copy_file(FACTORYLESS_ADDON_PATH, part); break;
    case Damage::other_release: std::filesystem::copy_file(STALE_PART_PATH, part); break;
    case Damage::header_count:
    case Damage::dynamic_moved: tamper(part, c.damage); break;
    }

    std::vector<std::string> args = c.args;
    // "out.png" becomes a path in the test's own folder, which is where the last check looks for
    // it.
    for (std::string& a : args) {
        if (a.starts_with("out."))
            a = path(a).string();
    }
    const Outcome o = run(args, { { "DISPLAY", unset_variable }, { "WAYLAND_DISPLAY", unset_variable } },
        (prefix / MOTESWARM_INSTALL_BINDIR / "moteswarm").string());
    EXPECT_EQ(o.status, 2) << o.err;
    EXPECT_NE(o.err.find(std::string("moteswarm: error: the program's ") + c.part + " part "), std::string::npos)
        << o.err;
    // Any other shared object in a part's place is found out by its digest.
    const bool other_object = c.damage != Damage::missing && c.damage != Damage::not_elf;
    // For header_count in the encoders the text sought is "libmoteswarm-encoders.so is damaged or
    // is not the one ..."; for a missing part it is the reason alone.
    EXPECT_NE(o.err.find(c.reason + std::string(other_object ? not_built_here : "")), std::string::npos) << o.err;
    EXPECT_FALSE(std::filesystem::exists(path("out.png")) || std::filesystem::exists(path("out.webp")));
}

INSTANTIATE_TEST_SUITE_P(Parts, BrokenPart, testing::ValuesIn(part_cases), NamedByWhat());

// The add-on beside the program is checked as the parts are: a damaged one is
// refused before it is loaded.
TEST_F(Parts, DamagedAddOnBesideTheProgram)
{
    const std::filesystem::path prefix = copy_program();
    const std::filesystem::path addon = prefix / MOTESWARM_INSTALL_LIBDIR / "moteswarm" / "add-ons" / "Moteswarm";
    for (const Damage damage : { Damage::header_count, Damage::dynamic_moved }) {
        // Traces 4 for header_count and 5 for dynamic_moved.
        SCOPED_TRACE(int(damage));
        // Both kinds of damage share one copy of the program, so the intact bytes are kept and put
        // back after each run; otherwise the second run would meet both at once.
        const std::string intact = read_file(addon);
        tamper(addon, damage);
        const Outcome o = run({ "render", "--settings", "/dev/null", "--size", "8x8", "--frames", "1", "--png",
                                  path("out.png").string() },
            {}, (prefix / MOTESWARM_INSTALL_BINDIR / "moteswarm").string());
        EXPECT_EQ(o.status, 2) << o.err << " signal " << o.signal;
        EXPECT_NE(o.err.find("moteswarm: error: the add-on "), std::string::npos) << o.err;
        EXPECT_NE(o.err.find("Moteswarm beside the program" + std::string(not_built_here)), std::string::npos) << o.err;
        EXPECT_FALSE(std::filesystem::exists(path("out.png")));
        std::filesystem::remove(addon);
        write_file(addon, intact);
    }
}

} // namespace
