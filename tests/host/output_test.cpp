/*
 * Checks where a run's output goes and what is left on disk when the run fails, is stopped or
 * loses its reader. Each test starts the real program through the fixture, then compares exit
 * status or signal, error text and files with what it set up beforehand. Listing the test
 * directory afterwards is how leftover temporary files are caught.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "host_fixture.h"

namespace {

using Outputs = HostTest;

// Reading settings from /dev/null keeps stored ones out of the run. The subcommand comes first, so
// tests append their output options with the fixture's operator+.
const std::vector<std::string> tiny_run { "render", "--settings", "/dev/null", "--size", "8x8", "--frames", "2" };

// Every entry of `dir` but the ones named.
std::vector<std::string> other_entries(const std::filesystem::path& dir, const std::vector<std::string>& known)
{
    std::vector<std::string> others;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        // Names that begin with "run" are skipped too, because the fixture makes its scratch
        // directories run0, run1 and so on in the same place; a test file named that way would go
        // unnoticed.
        if (std::find(known.begin(), known.end(), name) == known.end() && name.rfind("run", 0) != 0)
            others.push_back(name);
    }
    return others;
}

// A run that fails anywhere leaves every file it was to replace as it was,
// and nothing beside them.
TEST_F(Outputs, FailedRunLeavesFilesAsTheyWere)
{
    struct Case {
        const char* what;
        std::vector<std::string> args;
        int status;
        std::string said;
    };
    const std::string png = path("old.png").string();
    // The first output is writable in the cases where the second fails, so they show that a good
    // output is not put in place alone. Status 1 goes with outputs that cannot be written, 2 with
    // combinations of arguments that are refused.
    const std::vector<Case> cases {
        { "second output in a missing directory", { "--png", png, "--raw", "/nonexistent/o.raw" }, 1,
            "cannot write /nonexistent/o.raw: No such file or directory" },
        { "second output a directory", { "--png", png, "--raw", path("").string() }, 1, "it is a directory" },
        { "second output on a full disk", { "--png", png, "--raw", "/dev/full" }, 1,
            "cannot write /dev/full: No space left on device" },
        { "both outputs the same file", { "--png", png, "--raw", png }, 2, "are the same file" },
        { "the same file through a link", { "--png", png, "--raw", path("link").string() }, 2, "are the same file" },
        { "two outputs to standard output", { "--png", "-", "--raw", "-" }, 2, "only one output" },
    };
    write_file(png, "old");
    std::filesystem::create_symlink(png, path("link"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Outcome o = run(tiny_run + c.args);
        EXPECT_EQ(o.status, c.status) << o.err;
        EXPECT_NE(o.err.find(c.said), std::string::npos) << o.err;
        EXPECT_EQ(o.out, "");
        // The cases share this file, so it is checked after each one.
        EXPECT_EQ(read_file(png), "old");
        EXPECT_EQ(other_entries(path(""), { "old.png", "link" }), std::vector<std::string> {});
    }
}

// A file replaced keeps its permission bits; a link is followed, the link
// kept and its target replaced.
TEST_F(Outputs, ReplacedFileKeepsModeAndLink)
{
    const std::filesystem::path target = path("target.raw");
    write_file(target, "old");
    // The mode is set with chmod because the umask does not alter it, and 0640 differs from the
    // 0644 a new file commonly gets.
    chmod(target.c_str(), 0640);
    std::filesystem::create_symlink(target, path("link.raw"));
    const Outcome o = run(tiny_run + std::vector<std::string> { "--raw", path("link.raw").string() });
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_TRUE(std::filesystem::is_symlink(path("link.raw")));
    // Two frames are rendered, but the raw file holds one: 8 x 8 pixels of 4 bytes, 256 bytes in
    // all.
    EXPECT_EQ(read_file(target).size(), 8u * 8 * 4);
    struct stat st;
    ASSERT_EQ(stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(other_entries(path(""), { "target.raw", "link.raw" }), std::vector<std::string> {});
}

// "-" is standard output, and a reader that goes away ends the run quietly.
TEST_F(Outputs, StandardOutput)
{
    const Outcome o = run(tiny_run + std::vector<std::string> { "--png", "-", "--raw", path("r").string() });
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.out.substr(0, 4), "\x89PNG");
    EXPECT_FALSE(std::filesystem::exists(path("-")));

    int pipe_ends[2];
    // With O_CLOEXEC the child gets just the copy of the write end on its standard output. Were
    // the read end to leak into it, the pipe would still have a reader after the closes below.
    ASSERT_EQ(pipe2(pipe_ends, O_CLOEXEC), 0);
    const Started started = start(tiny_run + std::vector<std::string> { "--raw", "-" }, {}, Streams { "", pipe_ends[1] });
    close(pipe_ends[1]);
    close(pipe_ends[0]);
    const Outcome closed = wait_program(started);
    EXPECT_TRUE(closed.status == 1 || closed.signal == SIGPIPE) << closed.status << " " << closed.signal;
    EXPECT_EQ(closed.err, "");
}

// SIGINT and SIGTERM stop the run between frames: the saver is stopped,
// nothing is written, and the program ends by the signal.
TEST_F(Outputs, StopSignalEndsTheRunCleanly)
{
    for (const int signal : { SIGINT, SIGTERM }) {
        SCOPED_TRACE(signal);
        const std::filesystem::path log = path("probe.log");
        // A log from the previous signal would satisfy the wait below before the new run had drawn
        // anything.
        std::filesystem::remove(log);
        write_file(path("old.webp"), "old");
        // The frame count is far too high to finish before the signal arrives.
        const Started started = start({ "render", "--add-on", PROBE_ADDON_PATH, "--size", "8x8", "--frames",
                                          "100000000", "--animation", path("old.webp").string() },
            { { "PROBE_LOG", log.string() } });
        // The space after the number keeps "draw 10" from matching.
        while (read_file(log).find("draw 1 ") == std::string::npos)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        kill(started.pid, signal);
        const Outcome o = wait_program(started);
        EXPECT_EQ(o.signal, signal) << o.status << o.err;
        EXPECT_EQ(o.err, "");
        const std::string calls = read_file(log);
        EXPECT_NE(calls.find("stop\ndelete\n"), std::string::npos) << calls.substr(calls.size() - 100);
        EXPECT_EQ(read_file(path("old.webp")), "old");
        EXPECT_EQ(other_entries(path(""), { "old.webp", "probe.log" }), std::vector<std::string> {});
    }
}

// The listing of the settings is the command's output: losing it is a
// failure.
TEST_F(Outputs, SettingsListingThatCannotBeWritten)
{
    // The first stream opens but every write to it fails for lack of space; the second is closed
    // from the start, with -1 as the descriptor so that start_program gets to its out_closed
    // branch.
    for (const Streams& streams : { Streams { "/dev/full" }, Streams { "", -1, true } }) {
        SCOPED_TRACE(streams.out_path);
        const Outcome o = wait_program(start({ "settings" }, {}, streams));
        EXPECT_EQ(o.status, 1);
        EXPECT_NE(o.err.find("standard output"), std::string::npos) << o.err;
    }
}

} // namespace
