#include <gtest/gtest.h>

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "display_fixture.h"

// The hack on windows of an X server of the test's own, as the screen-saver
// daemons run it.
namespace {

using HackDisplay = DisplayTest;

// StopSaver, then the frame buffer taken away before the window's pixels go,
// then the saver deleted.
bool ends_as_the_host_stops(const std::string& calls)
{
    const size_t stop = calls.rfind("\nstop\ndirect stop on another thread");
    return stop != std::string::npos && calls.find("\ndelete\n", stop) == calls.size() - 8;
}

// How the window is handed over: by --window-id; through $XSCREENSAVER_WINDOW
// with --root, as the daemon does; as the settings dialog does, with
// --window-id appended to the --root line (the id wins); or not at all.
enum class Target { window_id, xscreensaver_window, settings_dialog, root_window };

struct PixelCase {
    const char* what;
    int depth;
    int width, height;
    Target target;
    std::vector<std::string> hack_args;   // the settings as the daemon passes them
    std::vector<std::string> render_args; // the same for render
};

const std::vector<PixelCase> pixel_cases {
    { "window by id", 24, 256, 160, Target::window_id, {}, {} },
    { "daemon's window", 24, 300, 200, Target::xscreensaver_window, {}, {} },
    { "preview pane", 24, 300, 200, Target::settings_dialog, {}, {} },
    { "root window", 24, 320, 240, Target::root_window, {}, {} },
    { "depth 16", 16, 256, 160, Target::window_id, {}, { "--format", "rgb16" } },
    { "settings from the daemon", 24, 256, 160, Target::xscreensaver_window,
        { "--num-sparks", "40", "--trail-length", "8", "--gravity", "2.5" },
        { "--set", "num_sparks=40", "--set", "trail_length=8", "--set", "gravity=2.5" } },
    { "blending", 24, 256, 160, Target::window_id, { "--blending" }, { "--set", "blending=true" } },
    { "through the view", 16, 256, 160, Target::window_id, { "--no-direct" }, { "--format", "rgb16", "--no-direct" } },
};

void PrintTo(const PixelCase& c, std::ostream* out)
{
    *out << c.what;
}

class HackPixels : public DisplayTest, public testing::WithParamInterface<PixelCase> {};

// What the hack leaves on its window after N frames is what render writes
// for the same seed and size, byte for byte.
TEST_P(HackPixels, WindowHoldsWhatRenderWrites)
{
    const PixelCase& c = GetParam();
    const int server_side = c.target == Target::root_window ? 0 : 64;
    start_server(c.width + server_side, c.height + server_side, c.depth);
    const std::vector<std::string> run_args { "--seed", "5", "--frames", "60" };

    std::string id;
    std::map<std::string, std::string> env;
    std::vector<std::string> args = c.hack_args + run_args;
    if (c.target == Target::root_window) {
        args.insert(args.begin(), "--root");
        env["XSCREENSAVER_WINDOW"] = "";
        id = "root";
    } else {
        // The window the dialog's $XSCREENSAVER_WINDOW names lies under the
        // preview pane, which must not be covered to be read back.
        if (c.target == Target::settings_dialog)
            env["XSCREENSAVER_WINDOW"] = create_window(c.width, c.height);
        id = create_window(c.width, c.height);
        if (c.target == Target::window_id)
            args = std::vector<std::string> { "--window-id", id } + args;
        else if (c.target == Target::settings_dialog) {
            args = std::vector<std::string> { "--root" } + args + std::vector<std::string> { "--window-id", id };
        } else {
            args.insert(args.begin(), "-root");
            env["XSCREENSAVER_WINDOW"] = id;
        }
    }
    const Outcome hack = run(args, display_env(env));
    ASSERT_EQ(hack.status, 0) << hack.err;
    EXPECT_EQ(hack.err, "");

    const std::string size = std::to_string(c.width) + "x" + std::to_string(c.height);
    std::string rendered = render(std::vector<std::string> { "--size", size } + run_args + c.render_args);
    if (c.depth == 24)
        rendered = without_fourth_bytes(rendered);
    const std::string shown = capture(id);
    ASSERT_EQ(shown.size(), rendered.size());
    EXPECT_GT(nonzero_bytes(shown), 0u);
    EXPECT_TRUE(shown == rendered) << c.what;
}

std::string case_name(const testing::TestParamInfo<PixelCase>& info)
{
    std::string name = info.param.what;
    for (char& c : name)
        c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Windows, HackPixels, testing::ValuesIn(pixel_cases), case_name);

TEST_F(HackDisplay, SignalEndsTheRunWithStopSaver)
{
    start_server(200, 150);
    const std::string id = create_window(120, 90);
    const std::filesystem::path log = path("probe.log");
    const Started hack = start({ "--window-id", id, "--add-on", PROBE_ADDON_PATH }, { { "PROBE_LOG", log.string() } });
    ASSERT_TRUE(wait_for_log(log, "draw 5 on the drawing thread")) << read_file(log);
    kill(hack.pid, SIGTERM);
    const Outcome o = wait(hack);
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.err, "");
    EXPECT_TRUE(ends_as_the_host_stops(read_file(log))) << read_file(log);
}

// The settings dialog destroys its preview pane while the hack draws on it.
TEST_F(HackDisplay, DestroyedWindowEndsTheRunQuietly)
{
    start_server(200, 150);
    const std::string id = create_window(120, 90);
    const std::filesystem::path log = path("probe.log");
    const Started hack = start({ "--window-id", id, "--add-on", PROBE_ADDON_PATH }, { { "PROBE_LOG", log.string() } });
    ASSERT_TRUE(wait_for_log(log, "draw 3 on the drawing thread")) << read_file(log);
    ASSERT_EQ(x_window({ "destroy", id }).status, 0);
    const Outcome o = wait(hack);
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.err, "");
    EXPECT_TRUE(ends_as_the_host_stops(read_file(log))) << read_file(log);
}

TEST_F(HackDisplay, MissingWindowIsBadInput)
{
    start_server(200, 150);
    const std::string id = create_window(20, 20);
    ASSERT_EQ(x_window({ "destroy", id }).status, 0);
    const Outcome o = run({ "--window-id", id, "--frames", "2" }, display_env());
    EXPECT_EQ(o.status, 2);
    EXPECT_NE(o.err.find("no window " + id), std::string::npos) << o.err;
}

} // namespace

namespace {

// The settings dialog's preview pane changes size with the dialog.
TEST_F(HackDisplay, ResizedWindowGetsNewFrameBuffers)
{
    start_server(400, 300);
    const std::string id = create_window(120, 90);
    const std::filesystem::path log = path("probe.log");
    const Started hack = start({ "--window-id", id, "--add-on", PROBE_ADDON_PATH }, { { "PROBE_LOG", log.string() } });
    ASSERT_TRUE(wait_for_log(log, "draw 2 on the drawing thread")) << read_file(log);
    for (const auto& [size, bounds] : { std::pair { "160x100", "0,0,159,99" }, std::pair { "90x60", "0,0,89,59" } }) {
        ASSERT_EQ(x_window({ "resize", id, size }).status, 0);
        EXPECT_TRUE(wait_for_log_part(log, std::string(" window ") + bounds + " clip " + bounds)) << read_file(log);
    }
    ASSERT_EQ(x_window({ "destroy", id }).status, 0);
    const Outcome o = wait(hack);
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.err, "");
    const std::string calls = read_file(log);
    // Each new frame buffer comes after the old one was taken away.
    EXPECT_NE(calls.find("direct stop on another thread bpr 480 bpp 32 format 0x8 window 0,0,119,89"), std::string::npos)
        << calls;
    EXPECT_NE(calls.find("direct stop on another thread bpr 640 bpp 32 format 0x8 window 0,0,159,99"), std::string::npos)
        << calls;
}

// The saver writes into the window's memory while it is replaced: under
// AddressSanitizer a write to memory already given back would show here.
TEST_F(HackDisplay, SaverDrawsThroughManyResizes)
{
    start_server(400, 300);
    const std::string id = create_window(256, 160);
    const Started hack = start({ "--window-id", id, "--num-sparks", "64", "--seed", "3" });
    for (const char* size : { "300x200", "64x48", "250x250", "1x1", "320x180", "256x160" }) {
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        ASSERT_EQ(x_window({ "resize", id, size }).status, 0);
    }
    // Some 60 frames after the last resize the sparks are back in the field
    // (at 256 x 160 they draw blocks of a pixel or more).
    bool drawn = false;
    for (int i = 0; i < 100 && !drawn; i++) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        drawn = nonzero_bytes(capture(id)) > 0;
    }
    EXPECT_TRUE(drawn);
    ASSERT_EQ(x_window({ "destroy", id }).status, 0);
    const Outcome o = wait(hack);
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.err, "");
}

} // namespace

namespace {

// The saver's frame buffer is the window's own memory, in its format: 32-bit
// XRGB at depth 24, RGB565 at depth 16.
TEST_F(HackDisplay, SaverDrawsInTheWindowsOwnFormat)
{
    for (const auto& [depth, described] : { std::pair { 24, "bpr 1280 bpp 32 format 0x8" },
             std::pair { 16, "bpr 640 bpp 16 format 0x5" } }) {
        start_server(400, 300, depth);
        const std::string id = create_window(320, 180);
        const std::filesystem::path log = path("probe-" + std::to_string(depth) + ".log");
        const Outcome o = run({ "--window-id", id, "--add-on", PROBE_ADDON_PATH, "--frames", "3" },
            display_env({ { "PROBE_LOG", log.string() } }));
        EXPECT_EQ(o.status, 0) << o.err;
        EXPECT_NE(read_file(log).find(std::string("direct start on another thread ") + described), std::string::npos)
            << depth << "\n" << read_file(log);
    }
}

} // namespace

namespace {

// The processes whose parent is this one, but for `known`, each with its
// command line.
std::vector<std::pair<pid_t, std::string>> children_but(pid_t known)
{
    std::vector<std::pair<pid_t, std::string>> found;
    for (const std::filesystem::directory_entry& e : std::filesystem::directory_iterator("/proc")) {
        const std::string name = e.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::ifstream stat(e.path() / "stat");
        std::string line;
        std::getline(stat, line);
        // The command's name, in parentheses, may hold spaces.
        const size_t after_name = line.rfind(')');
        if (after_name == std::string::npos)
            continue;
        std::istringstream rest(line.substr(after_name + 1));
        std::string state;
        pid_t parent = -1;
        rest >> state >> parent;
        const pid_t pid = std::stoi(name);
        if (parent == getpid() && pid != known) {
            std::string command = read_file(e.path() / "cmdline");
            std::replace(command.begin(), command.end(), '\0', ' ');
            found.emplace_back(pid, state + " " + command);
        }
    }
    return found;
}

struct EndCase {
    const char* what;
    std::vector<std::string> args;
    bool by_signal; // ended by SIGTERM, as the daemon does, else by --frames
};

const std::vector<EndCase> end_cases {
    { "after its frames", { "--frames", "5" }, false },
    { "on SIGTERM", {}, true },
    { "through the view", { "--no-direct", "--frames", "5" }, false },
};

void PrintTo(const EndCase& c, std::ostream* out)
{
    *out << c.what;
}

class HackEnd : public DisplayTest, public testing::WithParamInterface<EndCase> {};

// With no session bus, as under a bare X server, nothing the hack starts
// (libdbus would launch a bus whose daemon outlives it) may stay behind.
// This process adopts whatever the hack leaves, so it sees all of it.
TEST_P(HackEnd, LeavesNoProcessBehind)
{
    const EndCase& c = GetParam();
    ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    start_server(200, 150);
    const std::string id = create_window(120, 90);
    const std::filesystem::path log = path("probe.log");
    std::vector<std::string> args = std::vector<std::string> { "--window-id", id } + c.args;
    if (c.by_signal)
        args = args + std::vector<std::string> { "--add-on", PROBE_ADDON_PATH };
    const Started hack = start(args, { { "DBUS_SESSION_BUS_ADDRESS", "" }, { "PROBE_LOG", log.string() } });
    if (c.by_signal) {
        // Drawing, so past the start-up that would launch the bus.
        EXPECT_TRUE(wait_for_log(log, "draw 3 on the drawing thread")) << read_file(log);
        kill(hack.pid, SIGTERM);
    }
    const Outcome o = wait(hack);
    EXPECT_EQ(o.status, 0) << o.err;
    const std::vector<std::pair<pid_t, std::string>> left = children_but(server_pid());
    std::string named;
    for (const auto& [pid, command] : left) {
        named += std::to_string(pid) + " " + command + "\n";
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    EXPECT_TRUE(left.empty()) << named;
}

std::string end_case_name(const testing::TestParamInfo<EndCase>& info)
{
    std::string name = info.param.what;
    for (char& ch : name)
        ch = std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Hack, HackEnd, testing::ValuesIn(end_cases), end_case_name);

} // namespace
