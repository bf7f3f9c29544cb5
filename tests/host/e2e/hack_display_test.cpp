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

#include "case_names.h"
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
    std::vector<std::string> stored = {}; // settings --set before the run
    bool shared_memory = true;            // whether the server has MIT-SHM
};

// Settings that differ from the defaults in every key, as configure or
// settings --set may have stored them.
const std::vector<std::string> stored_settings { "--set", "num_sparks=260", "--set", "trail_length=9", "--set",
    "gravity=1.5", "--set", "blending=true" };

const std::vector<PixelCase> pixel_cases {
    { "window by id", 24, 256, 160, Target::window_id, { "--direct" }, {} },
    { "daemon's window", 24, 300, 200, Target::xscreensaver_window, { "--direct" }, {} },
    { "preview pane", 24, 300, 200, Target::settings_dialog, { "--direct" }, {} },
    { "root window", 24, 320, 240, Target::root_window, { "--direct" }, {} },
    { "depth 16", 16, 256, 160, Target::window_id, { "--direct" }, { "--format", "rgb16" } },
    { "depth 15", 15, 256, 160, Target::window_id, { "--direct" }, { "--format", "rgb15" } },
    { "settings from the daemon", 24, 256, 160, Target::xscreensaver_window,
        { "--direct", "--num-sparks", "40", "--trail-length", "8", "--gravity", "2.5" },
        { "--set", "num_sparks=40", "--set", "trail_length=8", "--set", "gravity=2.5" } },
    { "blending", 24, 256, 160, Target::window_id, { "--direct", "--blending" }, { "--set", "blending=true" } },
    { "through the view", 16, 256, 160, Target::window_id, { "--no-direct" }, { "--format", "rgb16", "--no-direct" } },
    // Rows of 4 KiB: the image is made wider than the window, and only the
    // window's columns are put.
    { "1024 wide, direct", 24, 1024, 160, Target::window_id, { "--direct" }, {} },
    { "1024 wide, through the view", 24, 1024, 160, Target::window_id, { "--no-direct" }, { "--no-direct" } },
    // Neither forced: the cheaper way for the swarm on this window.
    { "the defaults, the view chosen", 24, 640, 480, Target::window_id, {}, { "--no-direct" } },
    { "many long trails, direct chosen", 24, 256, 160, Target::window_id,
        { "--num-sparks", "512", "--trail-length", "128" },
        { "--set", "num_sparks=512", "--set", "trail_length=128" } },
    // The settings dialog's lines give only what differs from the defaults:
    // "Reset to Defaults" gives none, and an unticked box is off.
    { "dialog's line at the defaults", 24, 256, 160, Target::settings_dialog, { "--defaults", "--direct" },
        { "--settings", "/dev/null" }, stored_settings },
    { "dialog's line with one slider", 24, 256, 160, Target::settings_dialog,
        { "--defaults", "--num-sparks", "40", "--direct" }, { "--settings", "/dev/null", "--set", "num_sparks=40" },
        stored_settings },
    // MATE's desktop entry and older `programs:` lines run the stored settings.
    { "desktop entry's line", 24, 256, 160, Target::xscreensaver_window, { "--direct" }, {}, stored_settings },
    // A server on another machine takes no shared memory: the image goes in
    // the requests.
    { "no shared memory, direct", 24, 256, 160, Target::window_id, { "--direct" }, {}, {}, false },
    { "no shared memory, through the view", 16, 256, 160, Target::window_id, { "--no-direct" },
        { "--format", "rgb16", "--no-direct" }, {}, false },
    { "single-dash settings", 24, 256, 160, Target::window_id, { "-direct", "-num-sparks", "40", "-trail-length", "8" },
        { "--set", "num_sparks=40", "--set", "trail_length=8" } },
};

void PrintTo(const PixelCase& c, std::ostream* out) { *out << c.what; }

class HackPixels : public DisplayTest, public testing::WithParamInterface<PixelCase> {};

// What the hack leaves on its window after N frames is what render writes
// for the same seed and size, byte for byte.
TEST_P(HackPixels, WindowHoldsWhatRenderWrites)
{
    const PixelCase& c = GetParam();
    const int server_side = c.target == Target::root_window ? 0 : 64;
    start_server(c.width + server_side, c.height + server_side, c.depth,
        c.shared_memory ? std::vector<std::string> {} : std::vector<std::string> { "-extension", "MIT-SHM" });
    const std::vector<std::string> run_args { "--seed", "5", "--frames", "60" };
    if (!c.stored.empty()) {
        ASSERT_EQ(run(std::vector<std::string> { "settings" } + c.stored).status, 0);
    }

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

INSTANTIATE_TEST_SUITE_P(Windows, HackPixels, testing::ValuesIn(pixel_cases), NamedByWhat());

TEST_F(HackDisplay, SignalEndsTheRunWithStopSaver)
{
    start_server(200, 150);
    const std::string id = create_window(120, 90);
    const std::filesystem::path log = path("probe.log");
    const Started hack = start({ "--window-id", id, "--add-on", PROBE_ADDON_PATH }, { { "PROBE_LOG", log.string() } });
    ASSERT_TRUE(wait_for_log(log, "draw 5 on the drawing thread")) << read_file(log);
    kill(hack.pid, SIGTERM);
    const Outcome o = wait_program(hack);
    // As the stock hacks end, which the daemon logs as normal.
    EXPECT_EQ(o.signal, SIGTERM) << o.status << o.err;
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
    const Outcome o = wait_program(hack);
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.err, "");
    EXPECT_TRUE(ends_as_the_host_stops(read_file(log))) << read_file(log);
}

// However early the window goes once the hack has found it, the hack ends
// quietly with 0, as a later destroy ends it: here the window is destroyed
// the moment the hack watches it, while its drawing is being set up.
TEST_F(HackDisplay, WindowDestroyedAtStartEndsTheRunQuietly)
{
    start_server(200, 150);
    for (int round = 0; round < 5; round++) {
        SCOPED_TRACE(round);
        const std::string id = create_window(120, 90);
        const Started hack = start({ "--window-id", id });
        ASSERT_EQ(x_window({ "destroy-when-watched", id }).status, 0);
        const Outcome o = wait_program(hack);
        EXPECT_EQ(o.status, 0) << o.err << " signal " << o.signal;
        EXPECT_EQ(o.err, "");
    }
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

// A saver that cannot start is named with the call that failed.
TEST_F(HackDisplay, SaverThatCannotStartIsNamed)
{
    start_server(200, 150);
    const std::string id = create_window(20, 20);
    std::map<std::string, std::string> env = display_env();
    env["PROBE_START_ERROR"] = "1";
    const Outcome o = run({ "--window-id", id, "--frames", "2", "--add-on", PROBE_ADDON_PATH }, env);
    EXPECT_EQ(o.status, 2);
    EXPECT_NE(o.err.find(std::string("add-on ") + PROBE_ADDON_PATH + ": the saver's StartSaver reports B_ERROR"),
        std::string::npos)
        << o.err;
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
    const Outcome o = wait_program(hack);
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.err, "");
    const std::string calls = read_file(log);
    // Each new frame buffer comes after the old one was taken away.
    EXPECT_NE(calls.find("direct stop on another thread bpr 480 bpp 32 format 0x8 window 0,0,119,89"),
        std::string::npos)
        << calls;
    EXPECT_NE(calls.find("direct stop on another thread bpr 640 bpp 32 format 0x8 window 0,0,159,99"),
        std::string::npos)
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
    const Outcome o = wait_program(hack);
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.err, "");
}

} // namespace

namespace {

// The saver's frame buffer is the window's own memory, in its format: 32-bit
// XRGB at depth 24, RGB565 at depth 16.
TEST_F(HackDisplay, SaverDrawsInTheWindowsOwnFormat)
{
    for (const auto& [depth, described] :
        { std::pair { 24, "bpr 1280 bpp 32 format 0x8" }, std::pair { 16, "bpr 640 bpp 16 format 0x5" } }) {
        start_server(400, 300, depth);
        const std::string id = create_window(320, 180);
        const std::filesystem::path log = path("probe-" + std::to_string(depth) + ".log");
        const Outcome o = run({ "--window-id", id, "--add-on", PROBE_ADDON_PATH, "--frames", "3" },
            display_env({ { "PROBE_LOG", log.string() } }));
        EXPECT_EQ(o.status, 0) << o.err;
        EXPECT_NE(read_file(log).find(std::string("direct start on another thread ") + described), std::string::npos)
            << depth << "\n"
            << read_file(log);
    }
}

} // namespace

namespace {

// Each option of XScreenSaver's framework that `programs:` lines and the
// daemon pass is taken, in both forms, and the hack runs.
TEST_F(HackDisplay, FrameworkOptionsRun)
{
    start_server(200, 150);
    const std::string id = create_window(120, 90);
    const std::vector<std::vector<std::string>> options { { "-fps" }, { "--fps" }, { "-no-fps" }, { "-fps", "-no-fps" },
        { "-delay", "20000" }, { "--delay", "0" }, { "-install" }, { "-noinstall" }, { "-visual", "default" },
        { "-mono" }, { "-window-id", id, "-mono", "-install", "-delay", "10000" } };
    for (const std::vector<std::string>& o : options) {
        const Outcome ran = run(std::vector<std::string> { "-root", "--frames", "3" } + o,
            display_env({ { "XSCREENSAVER_WINDOW", id } }));
        EXPECT_EQ(ran.status, 0) << o[0] << ": " << ran.err;
        EXPECT_EQ(ran.err, "") << o[0];
    }
    // -window makes a window of the hack's own, as run does.
    const Outcome own = run({ "-window", "--frames", "3", "--add-on", PROBE_ADDON_PATH }, display_env());
    EXPECT_EQ(own.status, 0) << own.err;
}

// -geometry sizes and places the hack's own window as X's geometry strings
// say, from either edge, and -display names the X display in place of
// $DISPLAY, in both forms.
TEST_F(HackDisplay, GeometryAndDisplayPlaceTheOwnWindow)
{
    struct Case {
        const char* what;
        std::vector<std::string> args;
        const char* top; // the window's geometry as the server has it
    };
    const Case cases[] = {
        { "from the top left", { "-geometry", "200x150+30+20" }, "200x150+30+20" },
        { "from the bottom right", { "--geometry=200x150-10-5" }, "200x150+110+85" },
        { "size only", { "-geometry", "300x200" }, "300x200+" },
    };
    start_server(320, 240);
    const std::string display = display_env().at("DISPLAY");
    for (const Case& c : cases) {
        for (const char* option : { "-display", "--display" }) {
            const Started hack = start(
                std::vector<std::string> { "-window", option, display, "--settings", "/dev/null", "--frames", "4000" }
                    + c.args,
                { { "DISPLAY", ":9999" }, { "WAYLAND_DISPLAY", "wayland-none" } });
            std::string top;
            for (int i = 0; i < 250 && top.rfind(c.top, 0) != 0; i++) {
                top = x_window({ "top" }).out;
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
            EXPECT_EQ(top.rfind(c.top, 0), 0u) << c.what << ", " << option << ": " << top;
            kill(hack.pid, SIGTERM);
            wait_program(hack);
        }
    }
}

// --fps draws its figures over one corner of what is shown, and nothing else
// differs from a run without it: drawn into the window's own image at depth
// 24, and converted into it at depth 30.
TEST_F(HackDisplay, FrameRateChangesOnlyOneCorner)
{
    constexpr int width = 320;
    constexpr int height = 240;
    for (const int depth : { 24, 30 }) {
        SCOPED_TRACE(depth);
        start_server(width + 64, height + 64, depth);
        const std::vector<std::string> run_args { "--seed", "4", "--frames", "30" };
        std::string shown[2];
        for (const bool fps : { false, true }) {
            const std::string id = create_window(width, height);
            std::vector<std::string> args = std::vector<std::string> { "--window-id", id } + run_args;
            if (fps)
                args.push_back("-fps");
            const Outcome o = run(args, display_env());
            ASSERT_EQ(o.status, 0) << o.err;
            shown[fps] = capture(id);
            ASSERT_EQ(shown[fps].size(), size_t(width * height * 4));
        }
        int changed = 0;
        int outside = 0;
        for (int y = 0; y < height; y++) {
            for (int x = 0; x < width; x++) {
                const size_t at = (size_t(y) * width + x) * 4;
                if (shown[0].compare(at, 4, shown[1], at, 4) == 0)
                    continue;
                changed++;
                outside += x >= width / 2 || y < height / 2;
            }
        }
        EXPECT_GT(changed, 0);
        EXPECT_EQ(outside, 0);
    }
}

// The pixel values a capture holds, each of `bytes` bytes, little-endian.
bool holds_pixel(const std::string& shown, int bytes, uint32_t value)
{
    for (size_t at = 0; at + bytes <= shown.size(); at += bytes) {
        uint32_t p = 0;
        for (int b = 0; b < bytes; b++)
            p |= uint32_t(static_cast<unsigned char>(shown[at + b])) << (8 * b);
        if (p == value)
            return true;
    }
    return false;
}

struct ExposeCase {
    const char* what;
    std::vector<std::string> args;
    bool probe; // else the real saver, which draws sparks
    int depth = 24;
};

void PrintTo(const ExposeCase& c, std::ostream* out) { *out << c.what; }

class ExposedWindow : public DisplayTest, public testing::WithParamInterface<ExposeCase> {};

// A preview pane has no background: what covered it stays until the hack
// sends its pixels again. The probe draws nothing, so only a repaint of the
// whole window can clear what the cover left.
TEST_P(ExposedWindow, UncoveredPartIsRepainted)
{
    start_server(320, 240, GetParam().depth);
    const std::string id = create_window(200, 150, "bare");
    const std::filesystem::path log = path("probe.log");
    const Started hack = start(std::vector<std::string> { "--window-id", id } + GetParam().args,
        { { "PROBE_LOG", log.string() } });
    if (GetParam().probe) {
        ASSERT_TRUE(wait_for_log(log, "draw 3 on the drawing thread")) << read_file(log);
    } else {
        bool drawn = false;
        for (int i = 0; i < 500 && !drawn; i++)
            drawn = nonzero_bytes(capture(id)) > 0;
        ASSERT_TRUE(drawn);
    }
    const Outcome cover = x_window({ "cover", "120x80" });
    ASSERT_EQ(cover.status, 0) << cover.err;
    const uint32_t cover_pixel = uint32_t(std::stoul(cover.out, nullptr, 16));
    bool cleared = false;
    for (int i = 0; i < 500 && !cleared; i++)
        cleared = !holds_pixel(capture(id), 4, cover_pixel);
    EXPECT_TRUE(cleared);
    ASSERT_EQ(x_window({ "destroy", id }).status, 0);
    const Outcome o = wait_program(hack);
    EXPECT_EQ(o.status, 0) << o.err;
}

const std::vector<ExposeCase> expose_cases {
    { "direct", { "--add-on", PROBE_ADDON_PATH, "--direct" }, true },
    { "through the view", { "--add-on", PROBE_ADDON_PATH, "--no-direct" }, true },
    // The real saver blends through its view into the window's own pixels.
    { "blending", { "--blending", "--num-sparks", "2", "--seed", "1" }, false },
    // Through the host's own X path.
    { "depth 30", { "--add-on", PROBE_ADDON_PATH }, true, 30 },
};

INSTANTIATE_TEST_SUITE_P(Drawing, ExposedWindow, testing::ValuesIn(expose_cases), NamedByWhat());

} // namespace

namespace {

struct ConvertedCase {
    const char* what;
    int depth;
    std::vector<std::string> hack_args;
    std::vector<std::string> render_args;
};

void PrintTo(const ConvertedCase& c, std::ostream* out) { *out << c.what; }

class ConvertedDepth : public DisplayTest, public testing::WithParamInterface<ConvertedCase> {};

uint32_t value_at(const std::string& bytes, size_t pixel, int size)
{
    uint32_t v = 0;
    for (int b = 0; b < size; b++)
        v |= uint32_t(static_cast<unsigned char>(bytes[pixel * size + b])) << (8 * b);
    return v;
}

// An 8-bit channel widened to 10 bits, its top bits repeated below.
uint32_t ten_bits(uint32_t c) { return c << 2 | c >> 6; }

// Where the window's pixels are in no format of the saver's, the host's
// screen is converted into them: at depth 30 each channel widened to its
// mask, exactly; at depth 8 each colour to the cell of its nearest in a cube
// of 6 levels a channel, one cell per colour of the cube.
TEST_P(ConvertedDepth, WindowShowsTheSwarmConverted)
{
    const ConvertedCase& c = GetParam();
    start_server(320, 224, c.depth);
    const std::string id = create_window(256, 160);
    const std::vector<std::string> run_args { "--seed", "6", "--frames", "60" };
    const Outcome hack = run(std::vector<std::string> { "--window-id", id } + c.hack_args + run_args, display_env());
    ASSERT_EQ(hack.status, 0) << hack.err;
    EXPECT_EQ(hack.err, "");
    const std::string rendered = render(std::vector<std::string> { "--size", "256x160" } + run_args + c.render_args);
    const std::string shown = capture(id);
    const int size = c.depth == 8 ? 1 : 4;
    const size_t pixels = 256 * 160;
    ASSERT_EQ(rendered.size(), pixels * 4);
    ASSERT_EQ(shown.size(), pixels * size);
    EXPECT_GT(nonzero_bytes(rendered), 0u);
    std::map<int, uint32_t> cell_of;
    std::map<uint32_t, int> colour_of;
    size_t wrong = 0;
    for (size_t p = 0; p < pixels; p++) {
        const uint32_t xrgb = value_at(rendered, p, 4);
        const uint32_t r = xrgb >> 16 & 0xff, g = xrgb >> 8 & 0xff, b = xrgb & 0xff;
        const uint32_t v = value_at(shown, p, size);
        if (c.depth == 30) {
            wrong += v != (ten_bits(r) << 20 | ten_bits(g) << 10 | ten_bits(b));
            continue;
        }
        const int cube = (int((r * 5 + 127) / 255) * 6 + int((g * 5 + 127) / 255)) * 6 + int((b * 5 + 127) / 255);
        const auto [cell, new_cube] = cell_of.emplace(cube, v);
        const auto [colour, new_cell] = colour_of.emplace(v, cube);
        wrong += cell->second != v || colour->second != cube;
    }
    EXPECT_EQ(wrong, 0u) << c.what;
    if (c.depth == 8) {
        EXPECT_GT(cell_of.size(), 2u) << "only black and one colour";
    }
}

const std::vector<ConvertedCase> converted_cases {
    { "depth 30", 30, { "--direct" }, {} },
    { "depth 30 through the view", 30, { "--no-direct" }, { "--no-direct" } },
    { "depth 30 blending", 30, { "--direct", "--blending" }, { "--set", "blending=true" } },
    { "depth 8 PseudoColor", 8, { "--direct" }, {} },
};

INSTANTIATE_TEST_SUITE_P(Depths, ConvertedDepth, testing::ValuesIn(converted_cases), NamedByWhat());

// Only a window that can show nothing is refused, naming what it is.
TEST_F(HackDisplay, InputOnlyWindowIsNamed)
{
    start_server(200, 150);
    const std::string id = create_window(64, 48, "input-only");
    const Outcome o = run({ "--window-id", id, "--frames", "2" }, display_env());
    EXPECT_EQ(o.status, 1);
    for (const char* part : { "InputOnly", "depth 0", "visual" })
        EXPECT_NE(o.err.find(part), std::string::npos) << part << " not in " << o.err;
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

void PrintTo(const EndCase& c, std::ostream* out) { *out << c.what; }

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
    const Outcome o = wait_program(hack);
    // SIGTERM ends the hack by the signal itself, as the stock hacks end.
    if (c.by_signal)
        EXPECT_EQ(o.signal, SIGTERM) << o.status << o.err;
    else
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

INSTANTIATE_TEST_SUITE_P(Hack, HackEnd, testing::ValuesIn(end_cases), NamedByWhat());

// The libraries of the windows of the program's own (and the bus that SDL
// would talk to), of the file encoders, and of the text.
const std::vector<std::string> window_libraries { "libSDL2", "libwayland-", "libxkbcommon", "libdecor", "libdbus-1",
    "libmoteswarm-window" };
const std::vector<std::string> encoder_libraries { "libpng16", "libwebp", "libmoteswarm-encoders" };
const std::vector<std::string> text_libraries { "libfreetype" };

struct MappedCase {
    const char* what;
    std::vector<std::string> args;
    std::vector<std::string> unmapped; // the start of each file name
};

const std::vector<MappedCase> mapped_cases {
    { "drawing directly", { "--direct" }, window_libraries + encoder_libraries + text_libraries },
    { "through the view", { "--no-direct" }, window_libraries + encoder_libraries + text_libraries },
    // FreeType links libpng.
    { "with its frame rate", { "--fps" },
        window_libraries + std::vector<std::string> { "libwebp", "libmoteswarm-encoders" } },
};

void PrintTo(const MappedCase& c, std::ostream* out) { *out << c.what; }

class HackMaps : public DisplayTest, public testing::WithParamInterface<MappedCase> {};

// The hack maps only what it uses: none of what the other commands need.
TEST_P(HackMaps, NoLibraryOfTheOtherCommands)
{
    const MappedCase& c = GetParam();
    start_server(200, 150);
    const std::string id = create_window(120, 90);
    const std::filesystem::path log = path("probe.log");
    const Started hack = start(std::vector<std::string> { "--window-id", id, "--add-on", PROBE_ADDON_PATH } + c.args,
        { { "PROBE_LOG", log.string() } });
    // Drawing, so past everything the start loads.
    EXPECT_TRUE(wait_for_log(log, "draw 3 on the drawing thread")) << read_file(log);
    std::ifstream maps("/proc/" + std::to_string(hack.pid) + "/maps");
    std::string line;
    std::string mapped;
    while (std::getline(maps, line)) {
        const std::string file = std::filesystem::path(line.substr(line.find_last_of(' ') + 1)).filename().string();
        for (const std::string& name : c.unmapped) {
            if (file.starts_with(name) && mapped.find(file + "\n") == std::string::npos)
                mapped += file + "\n";
        }
    }
    kill(hack.pid, SIGTERM);
    const Outcome o = wait_program(hack);
    EXPECT_EQ(o.signal, SIGTERM) << o.status << o.err;
    EXPECT_EQ(mapped, "");
}

INSTANTIATE_TEST_SUITE_P(Hack, HackMaps, testing::ValuesIn(mapped_cases), NamedByWhat());

} // namespace
