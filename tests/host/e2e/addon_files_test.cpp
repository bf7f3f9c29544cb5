#include <gtest/gtest.h>

#include <link.h>

#include <algorithm>
#include <filesystem>
#include <functional>

#include "host_fixture.h"

namespace {

using AddOnFiles = HostTest;

// The probe add-on as `name` in the scratch directory, changed by `change`.
void copy_probe(const std::filesystem::path& to, const std::function<void(std::string&)>& change = {})
{
    std::string bytes = read_file(PROBE_ADDON_PATH);
    if (change)
        change(bytes);
    write_file(to, bytes);
}

// Where the file's last loaded segment ends.
size_t loaded_size(const std::string& bytes)
{
    const auto* header = reinterpret_cast<const ElfW(Ehdr)*>(bytes.data());
    size_t end = 0;
    for (int i = 0; i < header->e_phnum; i++) {
        const auto* segment = reinterpret_cast<const ElfW(Phdr)*>(bytes.data() + header->e_phoff) + i;
        if (segment->p_type == PT_LOAD)
            end = std::max(end, size_t(segment->p_offset + segment->p_filesz));
    }
    return end;
}

struct BadFile {
    const char* name;
    std::function<void(std::string&)> change;
    std::string said;
};

// A file that dlopen would crash on or load wrongly is refused first, with
// status 2 and a message naming the add-on and the reason.
class AddOnRefusal : public AddOnFiles, public testing::WithParamInterface<BadFile> {};

TEST_P(AddOnRefusal, BeforeDlopenSeesIt)
{
    const std::filesystem::path file = path("Broken");
    copy_probe(file, GetParam().change);
    const Outcome o = run(
        { "render", "--add-on", file.string(), "--size", "8x8", "--frames", "1", "--png", path("o.png").string() });
    EXPECT_EQ(o.status, 2) << o.err << " signal " << o.signal;
    EXPECT_NE(o.err.find("add-on " + file.string() + " is not a loadable shared object: " + GetParam().said),
        std::string::npos)
        << o.err;
}

INSTANTIATE_TEST_SUITE_P(Files, AddOnRefusal,
    testing::Values(
        BadFile { "TruncatedInItsSegments", [](std::string& b) { b.resize(loaded_size(b) / 2); }, "it is truncated" },
        BadFile { "TruncatedToItsHeader", [](std::string& b) { b.resize(sizeof(ElfW(Ehdr))); }, "it is truncated" },
        BadFile { "NotElf", [](std::string& b) { b = "#!/bin/sh\n"; }, "it is not an ELF file" },
        BadFile { "AnotherMachine",
            [](std::string& b) {
                auto* header = reinterpret_cast<ElfW(Ehdr)*>(b.data());
                header->e_machine = header->e_machine == EM_AARCH64 ? EM_X86_64 : EM_AARCH64;
            },
            "it is built for another kind of machine" },
        BadFile { "AProgram", [](std::string& b) { reinterpret_cast<ElfW(Ehdr)*>(b.data())->e_type = ET_EXEC; },
            "it is an ELF file but not a shared object" }),
    [](const testing::TestParamInfo<BadFile>& info) { return info.param.name; });

// An add-on that this build did not make is tried in a child process first:
// one that crashes as it loads, makes its saver, draws its first frame or
// unloads, or that ends its process, is reported with status 2 and never
// loaded by the program itself.
TEST_F(AddOnFiles, CrashWhileLoadingIsReported)
{
    struct Case {
        const char* when;
        std::string said;
    };
    const Case cases[] = {
        { "load", "crashed while loading (SIGSEGV)" },
        { "factory", "crashed while loading (SIGSEGV)" },
        { "draw", "crashed while drawing its first frame (SIGSEGV)" },
        { "unload", "crashed while unloading (SIGSEGV)" },
        { "abort", "crashed while loading (SIGABRT)" },
        { "exit", "ended its process while loading (status 3)" },
    };
    // The sanitizers' own handlers would turn the crash into an exit.
    const auto without_handlers = [](const char* variable) {
        const char* options = std::getenv(variable);
        return std::string(options != nullptr ? options : "") + ":handle_segv=0:handle_abort=0";
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.when);
        const Outcome o = run({ "render", "--add-on", CRASHING_ADDON_PATH, "--settings", "/dev/null", "--size", "8x8",
                                  "--frames", "1", "--png", path("o.png").string() },
            { { "CRASH_WHEN", c.when }, { "ASAN_OPTIONS", without_handlers("ASAN_OPTIONS") },
                { "TSAN_OPTIONS", without_handlers("TSAN_OPTIONS") } });
        EXPECT_EQ(o.status, 2) << o.err << " signal " << o.signal;
        EXPECT_NE(o.err.find(std::string("moteswarm: error: the add-on ") + CRASHING_ADDON_PATH + " " + c.said),
            std::string::npos)
            << o.err;
        EXPECT_FALSE(std::filesystem::exists(path("o.png")));
    }
}

// A name without a slash is the file of that name in the working directory,
// never one that the library path finds.
TEST_F(AddOnFiles, BareNameIsTheFileHere)
{
    copy_probe(path("MySaver"));
    const std::vector<std::string> args { "settings", "--settings", "/dev/null", "--add-on" };
    const Outcome here = wait_program(
        start(args + std::vector<std::string> { "MySaver" }, {}, Streams { "", -1, false, path("").string() }));
    EXPECT_EQ(here.status, 0) << here.err;
    EXPECT_NE(here.out.find("[MySaver]"), std::string::npos) << here.out;

    const Outcome system = wait_program(
        start(args + std::vector<std::string> { "libm.so.6" }, {}, Streams { "", -1, false, path("").string() }));
    EXPECT_EQ(system.status, 2);
    EXPECT_NE(system.err.find("add-on libm.so.6: No such file or directory"), std::string::npos) << system.err;
}

} // namespace
