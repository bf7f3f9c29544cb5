#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/fs.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <iostream>
#include <memory>
#include <thread>

#include "host_fixture.h"

namespace {

using Outputs = HostTest;

const std::vector<std::string> tiny_run { "render", "--settings", "/dev/null", "--size", "8x8", "--frames", "2" };

// Every entry of `dir` but the ones named.
std::vector<std::string> other_entries(const std::filesystem::path& dir, const std::vector<std::string>& known)
{
    std::vector<std::string> others;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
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
    const std::vector<Case> cases {
        { "second output in a missing directory", { "--png", png, "--raw", "/nonexistent/o.raw" }, 1,
            "cannot write /nonexistent/o.raw: No such file or directory" },
        { "second output a directory", { "--png", png, "--raw", path("").string() }, 1, "it is a directory" },
        { "second output on a full disk", { "--png", png, "--raw", "/dev/full" }, 1,
            "cannot write /dev/full: No space left on device" },
        { "both outputs the same file", { "--png", png, "--raw", png }, 2, "are the same file" },
        { "the same file through a link", { "--png", png, "--raw", path("link").string() }, 2, "are the same file" },
        { "two outputs to standard output", { "--png", "-", "--raw", "-" }, 2, "are the same stream" },
        { "standard output by two names", { "--png", "-", "--raw", "/dev/stdout" }, 2, "are the same stream" },
        { "a new file and a link to it", { "--png", path("new.png").string(), "--raw", path("dangling").string() }, 2,
            "are the same file" },
    };
    write_file(png, "old");
    std::filesystem::create_symlink(png, path("link"));
    std::filesystem::create_symlink(path("new.png"), path("dangling"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Outcome o = run(tiny_run + c.args);
        EXPECT_EQ(o.status, c.status) << o.err;
        EXPECT_NE(o.err.find(c.said), std::string::npos) << o.err;
        EXPECT_EQ(o.out, "");
        EXPECT_EQ(read_file(png), "old");
        EXPECT_EQ(other_entries(path(""), { "old.png", "link", "dangling" }), std::vector<std::string> {});
    }
}

// An animation into a regular file is written once, into the file that
// the commit moves into place; only a stream needs a temporary file first.
TEST_F(Outputs, OnlyAStreamedAnimationNeedsATemporaryFolder)
{
    const std::map<std::string, std::string> no_tmp { { "TMPDIR", "/nonexistent" } };
    const std::filesystem::path webp = path("out.webp");
    const Outcome file = run(tiny_run + std::vector<std::string> { "--animation", webp.string() }, no_tmp);
    EXPECT_EQ(file.status, 0) << file.err;
    EXPECT_EQ(read_file(webp).substr(0, 4), "RIFF");
    EXPECT_EQ(other_entries(path(""), { "out.webp" }), std::vector<std::string> {});
    const Outcome stream = run(tiny_run + std::vector<std::string> { "--animation", "-" }, no_tmp);
    EXPECT_EQ(stream.status, 1);
    EXPECT_NE(stream.err.find("in a temporary file in /nonexistent"), std::string::npos) << stream.err;
}

// The names of standard output are written in place, never renamed over: a
// log that standard output appends to keeps what it held.
TEST_F(Outputs, StandardOutputByAnyName)
{
    for (const char* name : { "-", "/dev/stdout", "/dev/fd/1", "/proc/self/fd/1" }) {
        SCOPED_TRACE(name);
        const std::filesystem::path log = path("log.txt");
        write_file(log, "log\n");
        struct stat before, after;
        ASSERT_EQ(stat(log.c_str(), &before), 0);
        const int fd = open(log.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        const Outcome o = wait_program(
            start(tiny_run + std::vector<std::string> { "--png", name }, {}, Streams { "", fd, false, "" }));
        close(fd);
        EXPECT_EQ(o.status, 0) << o.err;
        const std::string text = read_file(log);
        EXPECT_EQ(text.substr(0, 8), "log\n\x89PNG");
        ASSERT_EQ(stat(log.c_str(), &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino);

        // Standard output and the file it is are the same file.
        const int again = open(log.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
        const Outcome both = wait_program(
            start(tiny_run + std::vector<std::string> { "--png", name, "--raw", log.string() }, {},
                Streams { "", again, false, "" }));
        close(again);
        EXPECT_EQ(both.status, 2) << both.err;
        EXPECT_NE(both.err.find("are the same file"), std::string::npos) << both.err;
        EXPECT_EQ(read_file(log), text);
    }
}

// A link whose target does not exist yet is followed, as a link to a file
// that exists is: the target is created and the link kept. So are the
// settings file's.
TEST_F(Outputs, DanglingLinkIsFollowed)
{
    std::filesystem::create_symlink("made.raw", path("out.raw"));
    const Outcome o = run(tiny_run + std::vector<std::string> { "--raw", path("out.raw").string() });
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_TRUE(std::filesystem::is_symlink(path("out.raw")));
    EXPECT_EQ(read_file(path("made.raw")).size(), 8u * 8 * 4);

    std::filesystem::create_symlink("made.toml", path("s.toml"));
    const Outcome set = run({ "settings", "--settings", path("s.toml").string(), "--set", "num_sparks=9" });
    EXPECT_EQ(set.status, 0) << set.err;
    EXPECT_TRUE(std::filesystem::is_symlink(path("s.toml")));
    EXPECT_NE(read_file(path("made.toml")).find("num_sparks = 9"), std::string::npos);
}

// Outputs that can never be written.
class UnwritableOutput : public HostTest {
protected:
    // A render into `output` fails, saying `said`, before the saver draws.
    void expect_refused_before_drawing(const std::filesystem::path& output, const std::string& said)
    {
        const std::filesystem::path log = path("probe.log");
        const Outcome o = run(
            { "render", "--add-on", PROBE_ADDON_PATH, "--size", "8x8", "--frames", "2", "--raw", output.string() },
            { { "PROBE_LOG", log.string() } });
        EXPECT_EQ(o.status, 1) << o.err;
        EXPECT_NE(o.err.find("cannot write " + output.string() + ": " + said), std::string::npos) << o.err;
        EXPECT_EQ(read_file(log).find("draw"), std::string::npos);
    }
};

// A socket cannot be an output. It is bound in a short folder of its own:
// under the build tree, a clone's long path would pass the 108 bytes of a
// socket's address.
TEST_F(UnwritableOutput, SocketIsRefusedBeforeTheFirstFrame)
{
    char folder[] = "/tmp/moteswarm-socket-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr) << std::strerror(errno);
    const std::unique_ptr<char, void (*)(char*)> removed(folder, [](char* f) { std::filesystem::remove_all(f); });
    const std::filesystem::path socket_path = std::filesystem::path(folder) / "sock";
    const int s = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, socket_path.c_str(), sizeof address.sun_path - 1);
    ASSERT_EQ(bind(s, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    expect_refused_before_drawing(socket_path, "it is a socket");
    close(s);
}

// A device that no driver serves fails as it is opened, before any frame.
TEST_F(UnwritableOutput, DeviceWithoutADriverIsRefusedBeforeTheFirstFrame)
{
    const std::filesystem::path device = path("device");
    // Major 240 is for local use: no driver of this machine has it.
    if (mknod(device.c_str(), S_IFCHR | 0600, makedev(240, 7)) != 0)
        GTEST_SKIP() << "mknod needs privilege here: " << std::strerror(errno);
    expect_refused_before_drawing(device, "No such device or address");
}

// The state letter of the process (R, S, Z...), from /proc.
char state_of(pid_t pid)
{
    const std::string stat_line = read_file("/proc/" + std::to_string(pid) + "/stat");
    const size_t name_end = stat_line.rfind(')');
    return name_end == std::string::npos || name_end + 2 >= stat_line.size() ? '?' : stat_line[name_end + 2];
}

// Whether the process sleeps where the case blocks: in the open of a FIFO
// that waits for a reader (the kernel's wait channel says so), or in a
// write to the pipe once the pipe is full. Neither asks for the system
// call's number, which an emulated process reports in its host's numbering.
bool blocked(pid_t pid, bool fifo, int pipe_reader)
{
    if (state_of(pid) != 'S')
        return false;
    if (fifo) {
        const std::string channel = read_file("/proc/" + std::to_string(pid) + "/wchan");
        return channel == "wait_for_partner";
    }
    int queued = 0;
    const int capacity = fcntl(pipe_reader, F_GETPIPE_SZ);
    return ioctl(pipe_reader, FIONREAD, &queued) == 0 && capacity > 0 && queued >= capacity;
}

// SIGINT and SIGTERM end a run that blocks on its output, in a FIFO's open
// with no reader or in a write to a full pipe: the program ends by the signal.
TEST_F(Outputs, StopSignalWhileAnOutputBlocks)
{
    struct Case {
        const char* name;
        bool fifo;
        int signal;
    };
    const Case cases[] = {
        { "FIFO without a reader, SIGTERM", true, SIGTERM },
        { "FIFO without a reader, SIGINT", true, SIGINT },
        { "full pipe, SIGTERM", false, SIGTERM },
        { "full pipe, SIGINT", false, SIGINT },
    };
    const std::filesystem::path fifo = path("fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int pipe_ends[2];
        ASSERT_EQ(pipe2(pipe_ends, O_CLOEXEC), 0);
        // Four bytes a pixel: far more than a pipe holds.
        const std::vector<std::string> args = c.fifo ? tiny_run + std::vector<std::string> { "--raw", fifo.string() }
                                                     : std::vector<std::string> { "render", "--settings", "/dev/null",
                                                           "--size", "1024x1024", "--frames", "1", "--raw", "-" };
        const Started started = start(args, {}, c.fifo ? Streams {} : Streams { "", pipe_ends[1], false, "" });
        close(pipe_ends[1]);
        // Bounded, so that a run that never blocks fails rather than hangs.
        bool ready = false;
        for (int i = 0; i < 6000 && !ready && state_of(started.pid) != 'Z'; i++) {
            ready = blocked(started.pid, c.fifo, pipe_ends[0]);
            if (!ready)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        EXPECT_TRUE(ready) << "the run never blocked on its output";
        kill(started.pid, c.signal);
        const Outcome o = wait_program(started);
        close(pipe_ends[0]);
        EXPECT_EQ(o.signal, c.signal) << o.err << " status " << o.status;
        struct stat st;
        ASSERT_EQ(lstat(fifo.c_str(), &st), 0);
        EXPECT_TRUE(S_ISFIFO(st.st_mode));
    }
}

// Temporary files of our pattern beside an output that no live run holds
// are removed as a run starts, even one that fails before its first frame;
// one that a run still writes is left alone.
TEST_F(Outputs, StaleTemporariesAreRemoved)
{
    const std::filesystem::path stale = path(".o.png.moteswarm-AbC123"), held = path(".o.png.moteswarm-XyZ789");
    write_file(stale, "partial");
    write_file(held, "being written");
    const int fd = open(held.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_EQ(flock(fd, LOCK_EX), 0);
    const Outcome failed = run(
        tiny_run + std::vector<std::string> { "--png", path("o.png").string(), "--raw", "/nonexistent/o.raw" });
    EXPECT_EQ(failed.status, 1) << failed.err;
    EXPECT_FALSE(std::filesystem::exists(stale));
    const Outcome o = run(tiny_run + std::vector<std::string> { "--png", path("o.png").string() });
    close(fd);
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_TRUE(std::filesystem::exists(held));
    EXPECT_EQ(other_entries(path(""), { "o.png", held.filename().string() }), std::vector<std::string> {});
}

// A file replaced keeps its permission bits; a link is followed, the link
// kept and its target replaced.
TEST_F(Outputs, ReplacedFileKeepsModeAndLink)
{
    const std::filesystem::path target = path("target.raw");
    write_file(target, "old");
    chmod(target.c_str(), 0640);
    std::filesystem::create_symlink(target, path("link.raw"));
    const Outcome o = run(tiny_run + std::vector<std::string> { "--raw", path("link.raw").string() });
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_TRUE(std::filesystem::is_symlink(path("link.raw")));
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
    ASSERT_EQ(pipe2(pipe_ends, O_CLOEXEC), 0);
    const Started started = start(tiny_run + std::vector<std::string> { "--raw", "-" }, {},
        Streams { "", pipe_ends[1], false, "" });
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
        std::filesystem::remove(log);
        write_file(path("old.webp"), "old");
        const Started started = start({ "render", "--add-on", PROBE_ADDON_PATH, "--size", "8x8", "--frames",
                                          "100000000", "--animation", path("old.webp").string() },
            { { "PROBE_LOG", log.string() } });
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

// How many lines of the trace at `log` hold `call`, and the traced pid.
size_t traced_calls(const std::filesystem::path& log, const std::string& call, pid_t* pid)
{
    std::ifstream in(log);
    size_t count = 0;
    for (std::string line; std::getline(in, line);) {
        if (line.find(call) == std::string::npos)
            continue;
        count++;
        *pid = pid_t(std::atoi(line.c_str()));
    }
    return count;
}

// A stop signal that lands while the outputs are committed (each fsync made
// slow by strace) either calls the commit off, while no file has moved, or is
// carried out after it: the outputs are old and the run ends by the signal,
// or they are all new and the run ends with 0 and says so.
TEST_F(Outputs, StopDuringTheCommit)
{
    if (run({ "-f", "-o", "/dev/null", "true" }, {}, "/usr/bin/strace").status != 0)
        GTEST_SKIP() << "strace cannot trace here";
    struct Case {
        const char* name;
        const char* then; // the call the trace shows when the signal goes
        size_t renames;   // the renames done by then
        bool new_files;
    };
    const Case cases[] = {
        { "while the files are synced", "fsync(", 0, false },
        { "once every file has moved", "fsync(", 2, true },
    };
    const std::filesystem::path png = path("o.png"), raw = path("o.raw"), log = path("trace.log");
    // LeakSanitizer cannot work under a tracer.
    const char* asan = std::getenv("ASAN_OPTIONS");
    const std::map<std::string, std::string> env { { "ASAN_OPTIONS",
        std::string(asan != nullptr ? asan : "") + ":detect_leaks=0" } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        write_file(png, "old");
        write_file(raw, "old");
        std::filesystem::remove(log);
        const Started started = start(std::vector<std::string> { "-f", "-o", log.string(), "-e", "trace=fsync,rename",
                                          "-e", "inject=fsync:delay_enter=500000", MOTESWARM_PROGRAM }
                + tiny_run + std::vector<std::string> { "--png", png.string(), "--raw", raw.string() },
            env, {}, "/usr/bin/strace");
        pid_t traced = 0;
        bool ready = false;
        for (int i = 0; i < 3000 && !ready; i++) {
            pid_t renamed = 0;
            const size_t renames = traced_calls(log, "rename(", &renamed);
            ready = renames == c.renames && traced_calls(log, c.then, &traced) > c.renames;
            if (!ready)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ASSERT_TRUE(ready) << read_file(log);
        kill(traced, SIGTERM);
        const Outcome o = wait_program(started);
        if (c.new_files) {
            EXPECT_EQ(o.status, 0) << o.err;
            EXPECT_NE(o.err.find("(SIGTERM) came while the outputs were moved into place, too late to stop"),
                std::string::npos)
                << o.err;
            EXPECT_EQ(read_file(raw).size(), 8u * 8 * 4);
            EXPECT_EQ(read_file(png).substr(0, 4), "\x89PNG");
        } else {
            EXPECT_EQ(o.signal, SIGTERM) << o.status << o.err;
            EXPECT_EQ(read_file(png), "old");
            EXPECT_EQ(read_file(raw), "old");
        }
        EXPECT_EQ(other_entries(path(""), { "o.png", "o.raw", "trace.log" }), std::vector<std::string> {});
    }
}

// Where the filesystem makes no hard links, the old files are kept by
// copying: a commit that fails half way still puts back every file it
// moved, and says which outputs it left as they were.
TEST_F(Outputs, AllOrNoneWithoutHardLinks)
{
    struct Case {
        const char* name;
        const char* refused; // the output whose rename fails, or none
        int status;
        std::string said;
    };
    const std::filesystem::path png = path("o.png"), raw = path("o.raw"), webp = path("o.webp");
    const std::string names = png.string() + ", " + raw.string() + ", " + webp.string();
    const Case cases[] = {
        { "every file moves", nullptr, 0, "" },
        { "the last file cannot move", "o.webp", 1,
            "cannot write " + webp.string() + ": Input/output error; left as they were: " + names },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        write_file(png, "old png");
        write_file(raw, "old raw");
        chmod(raw.c_str(), 0640);
        const char* asan = std::getenv("ASAN_OPTIONS");
        std::map<std::string, std::string> env { { "LD_PRELOAD", NO_LINKS_PATH },
            { "ASAN_OPTIONS", std::string(asan != nullptr ? asan : "") + ":verify_asan_link_order=0" } };
        if (c.refused != nullptr)
            env["REFUSED_RENAME"] = path(c.refused).string();
        const Outcome o = run(tiny_run
                + std::vector<std::string> { "--png", png.string(), "--raw", raw.string(), "--animation",
                    webp.string() },
            env);
        EXPECT_EQ(o.status, c.status) << o.err;
        EXPECT_NE(o.err.find(c.said), std::string::npos) << o.err;
        if (c.status == 0) {
            EXPECT_EQ(read_file(raw).size(), 8u * 8 * 4);
            EXPECT_TRUE(std::filesystem::exists(webp));
        } else {
            EXPECT_EQ(read_file(png), "old png");
            EXPECT_EQ(read_file(raw), "old raw");
            EXPECT_FALSE(std::filesystem::exists(webp));
            struct stat st;
            ASSERT_EQ(stat(raw.c_str(), &st), 0);
            EXPECT_EQ(st.st_mode & 07777, 0640u);
        }
        EXPECT_EQ(other_entries(path(""), { "o.png", "o.raw", "o.webp" }), std::vector<std::string> {});
        std::filesystem::remove(webp);
    }
}

// Outputs that could be written but never replaced are refused before the
// first frame, and nothing is left beside them: another user's file in a
// sticky folder (the run made by another user), an immutable or append-only
// file, an append-only folder.
TEST_F(UnwritableOutput, UnreplaceableIsRefusedBeforeTheFirstFrame)
{
    struct Case {
        const char* name;
        int file_flags;
        int folder_flags;
        bool other_user;
        std::string said;
    };
    const std::filesystem::path folder = path("folder"), file = folder / "old.raw";
    const Case cases[] = {
        { "another user's file in a sticky folder", 0, 0, true, "it belongs to another user, in the sticky folder" },
        { "an immutable file", FS_IMMUTABLE_FL, 0, false, "it is immutable" },
        { "an append-only file", FS_APPEND_FL, 0, false, "it is append-only" },
        { "an append-only folder", 0, FS_APPEND_FL, false,
            "its folder " + folder.string() + " is append-only: no file in it can be replaced" },
    };
    auto set_flags = [](const std::filesystem::path& p, int flags) {
        const int fd = open(p.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        const bool set = fd >= 0 && ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        if (fd >= 0)
            close(fd);
        return set;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::create_directory(folder);
        ASSERT_EQ(chmod(folder.c_str(), 01777), 0);
        write_file(file, "old");
        ASSERT_EQ(chmod(file.c_str(), 0666), 0);
        if (c.other_user && geteuid() != 0) {
            std::cout << "skipped: only root can run the program as another user\n";
        } else if ((c.file_flags != 0 && !set_flags(file, c.file_flags))
            || (c.folder_flags != 0 && !set_flags(folder, c.folder_flags))) {
            std::cout << "skipped: the filesystem keeps no such attribute here\n";
        } else {
            // Where the other user too can write it.
            std::filesystem::create_directory(path("logs"));
            ASSERT_EQ(chmod(path("logs").c_str(), 0777), 0);
            const std::filesystem::path log = path("logs") / "probe.log";
            std::vector<std::string> args { "render", "--add-on", PROBE_ADDON_PATH, "--settings", "/dev/null", "--size",
                "8x8", "--frames", "2", "--raw", file.string() };
            if (c.other_user)
                args.insert(args.begin(), { "--reuid=65534", "--regid=65534", "--clear-groups", MOTESWARM_PROGRAM });
            const Outcome o = run(args, { { "PROBE_LOG", log.string() } },
                c.other_user ? "/usr/bin/setpriv" : MOTESWARM_PROGRAM);
            EXPECT_EQ(o.status, 1) << o.err;
            EXPECT_NE(o.err.find("cannot write " + file.string() + ": " + c.said), std::string::npos) << o.err;
            EXPECT_EQ(read_file(log).find("draw"), std::string::npos);
            EXPECT_EQ(read_file(file), "old");
            EXPECT_EQ(other_entries(folder, { "old.raw" }), std::vector<std::string> {});
        }
        set_flags(file, 0);
        set_flags(folder, 0);
        std::filesystem::remove_all(folder);
        std::filesystem::remove_all(path("logs"));
    }
}

// The listing of the settings is the command's output: losing it is a
// failure.
TEST_F(Outputs, SettingsListingThatCannotBeWritten)
{
    for (const Streams& streams : { Streams { "/dev/full", -1, false, "" }, Streams { "", -1, true, "" } }) {
        SCOPED_TRACE(streams.out_path);
        const Outcome o = wait_program(start({ "settings" }, {}, streams));
        EXPECT_EQ(o.status, 1);
        EXPECT_NE(o.err.find("standard output"), std::string::npos) << o.err;
    }
}

} // namespace
