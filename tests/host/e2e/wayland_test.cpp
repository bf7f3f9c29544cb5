#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <thread>
#include <unordered_map>
#include <utility>

#include <CheckBox.h>
#include <InterfaceDefs.h>

#include "addon/addon_loader.h"
#include "case_names.h"
#include "common/fake_clock.h"
#include "configure/config_session.h"
#include "host_fixture.h"
#include "memory_config_window.h"
#include "runner/live_run.h"
#include "runner/tick_pacer.h"
#include "sway_session.h"
#include "webp_frames.h"

// moteswarm on a Wayland desktop of the test's own, a headless sway: the
// window's own shared-memory buffers reach the compositor frame after
// frame, exactly the pixels that render writes, and the window follows the
// desktop's resizes and ends on the keys and close of a window under X.
namespace {

constexpr int polls = 400;
constexpr std::chrono::milliseconds poll_pause { 20 };
// sway's own grey where no window is.
constexpr char background = 0x3f;
// More than a run of the tests takes to show its few frames; the test ends
// the run long before.
const std::vector<std::string> long_run { "--frames", "2400", "--settings", "/dev/null" };

// Every frame of an animated WebP, as R, G, B bytes, one after the other.
void for_each_frame(const std::string& webp, const std::function<bool(int, const std::string&)>& take)
{
    WebPAnimInfo info;
    std::string rgb;
    for_each_webp_frame(webp, &info, [&](int frame, int, const uint8_t* rgba) {
        rgb.resize(size_t(info.canvas_width) * info.canvas_height * 3);
        for (size_t i = 0; i < rgb.size() / 3; i++) {
            rgb[i * 3] = char(rgba[i * 4]);
            rgb[i * 3 + 1] = char(rgba[i * 4 + 1]);
            rgb[i * 3 + 2] = char(rgba[i * 4 + 2]);
        }
        return take(frame, rgb);
    });
}

class Wayland : public HostTest {
protected:
    void SetUp() override
    {
        HostTest::SetUp();
        const std::string missing = SwaySession::missing_tools();
        if (!missing.empty())
            GTEST_SKIP() << missing;
    }

    void start_desktop(int width, int height, SwaySession::X x = SwaySession::X::none)
    {
        sway = std::make_unique<SwaySession>(width, height, x);
        ASSERT_EQ(sway->failure(), "");
        screen_width = width;
        screen_height = height;
    }

    Started start_as_user(const std::vector<std::string>& command)
    {
        return start(SwaySession::as_user(command), sway->env(), {}, SwaySession::setpriv());
    }
    Started start_saver(const std::vector<std::string>& args, const std::map<std::string, std::string>& env = {})
    {
        std::map<std::string, std::string> all = sway->env();
        for (const auto& [name, value] : env)
            all[name] = value;
        return start(SwaySession::as_user(std::vector<std::string> { sway->program() } + args), all, {},
            SwaySession::setpriv());
    }
    Outcome run_as_user(const std::vector<std::string>& command) { return wait_program(start_as_user(command)); }

    // The output's pixels, R, G, B; empty when grim fails.
    std::string capture()
    {
        const Outcome o = run_as_user({ "grim", "-t", "ppm", "-" });
        int width = 0;
        int height = 0;
        const std::string pixels = ppm_pixels(o.out, &width, &height);
        return width == screen_width && height == screen_height ? pixels : std::string();
    }

    // Captures the output until `done` says so of a capture, a few seconds
    // at most; whether it did.
    bool capture_until(const std::function<bool(const std::string&)>& done)
    {
        for (int i = 0; i < polls; i++) {
            const std::string shown = capture();
            if (!shown.empty() && done(shown))
                return true;
            std::this_thread::sleep_for(poll_pause);
        }
        return false;
    }

    // Until the window is on screen.
    bool wait_for_window()
    {
        return capture_until(
            [](const std::string& shown) { return shown.find_first_not_of(background) != std::string::npos; });
    }

    // Presses `key` until `started` ends, a few seconds at most: the
    // program takes its keyboard only once the seat has one. Its outcome;
    // status -1 when it did not end, and then it is killed.
    Outcome press_until_ended(const Started& started, const std::string& key)
    {
        // Each wtype brings a keyboard of its own, which the program must
        // take before the key comes.
        return act_until_ended(started, [&] { run_as_user({ "wtype", "-s", "200", "-k", key }); });
    }

    // Does `act` until `started` ends, a few seconds at most; as
    // press_until_ended.
    Outcome act_until_ended(const Started& started, const std::function<void()>& act)
    {
        for (int i = 0; i < polls / 4; i++) {
            act();
            if (const std::optional<Outcome> o = ended(started))
                return *o;
            std::this_thread::sleep_for(poll_pause * 5);
        }
        kill(started.pid, SIGKILL);
        Outcome o = wait_program(started);
        o.status = -1;
        return o;
    }

    // Waits a few seconds at most for `started` to end.
    std::optional<Outcome> ended(const Started& started, int tries = 1)
    {
        return wait_within(started, poll_pause * (tries - 1));
        return std::nullopt;
    }

    Outcome swaymsg(const std::string& command) { return run_as_user({ "swaymsg", command }); }

    // Until the desktop has the program's window, a few seconds at most. A
    // capture alone may show the pointer first, which the compositor draws
    // into its output.
    bool wait_for_node()
    {
        for (int i = 0; i < polls / 4; i++) {
            if (swaymsg("[app_id=\"moteswarm\"] nop").status == 0)
                return true;
            std::this_thread::sleep_for(poll_pause * 5);
        }
        return false;
    }

    // Until a full-screen saver covers the output, or the desktop has a
    // window's node: a saver on the overlay layer is no node of sway's.
    bool wait_for_saver(bool windowed)
    {
        if (windowed)
            return wait_for_node();
        return capture_until([](const std::string& shown) {
            return std::count(shown.begin(), shown.end(), background) < std::ptrdiff_t(shown.size() / 10);
        });
    }

    // Captures the output until it has shown `count` different frames of
    // the animation `webp` (frame k is what render draws in k frames); their
    // numbers in the order seen, checked byte for byte.
    std::vector<int> frames_seen(const std::string& webp, size_t count)
    {
        std::unordered_map<size_t, int> by_hash;
        for_each_frame(webp, [&](int frame, const std::string& rgb) {
            by_hash.emplace(std::hash<std::string> {}(rgb), frame);
            return true;
        });
        std::vector<int> seen;
        std::vector<std::string> shown;
        capture_until([&](const std::string& pixels) {
            const auto found = by_hash.find(std::hash<std::string> {}(pixels));
            if (found != by_hash.end() && (seen.empty() || seen.back() != found->second)) {
                seen.push_back(found->second);
                shown.push_back(pixels);
            }
            return seen.size() == count;
        });
        for_each_frame(webp, [&](int frame, const std::string& rgb) {
            for (size_t i = 0; i < seen.size(); i++)
                EXPECT_TRUE(seen[i] != frame || shown[i] == rgb) << "frame " << frame;
            return true;
        });
        return seen;
    }

    std::unique_ptr<SwaySession> sway;
    int screen_width = 0;
    int screen_height = 0;
};

// A program the test started and stops by its pid as it goes.
struct Held {
    explicit Held(Started s) : started(std::move(s)) {}
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
    ~Held()
    {
        kill(started.pid, SIGTERM);
        wait_program(started);
    }

    Started started;
};

struct RunCase {
    const char* what;
    std::vector<std::string> args; // for run and render alike
    std::vector<std::string> run_args;
    const char* key; // that ends the run
    std::map<std::string, std::string> env = {};
    int scale = 1; // of the output
    int width = 256;
    int height = 160;
};

void PrintTo(const RunCase& c, std::ostream* out) { *out << c.what; }

class WaylandRun : public Wayland, public testing::WithParamInterface<RunCase> {};

// The window fills the output, so the capture is the window: every frame
// it shows is one that render draws, and it keeps moving. On a scaled
// output the window's buffers have the output's device pixels, which render
// draws as it does on any screen of that size.
TEST_P(WaylandRun, ShowsWhatRenderDrawsFrameAfterFrame)
{
    const RunCase& c = GetParam();
#if defined(__SANITIZE_THREAD__)
    // A wide window's frames come too slowly under ThreadSanitizer for the
    // captures to catch them; its rows are checked in the other presets.
    if (c.width > 256)
        GTEST_SKIP() << "too slow under ThreadSanitizer";
#endif
    start_desktop(c.width, c.height);
    // The output keeps its pixels; the window gets half as many units.
    if (c.scale != 1) {
        ASSERT_EQ(swaymsg("output HEADLESS-1 scale " + std::to_string(c.scale)).status, 0);
    }
    const std::vector<std::string> args = std::vector<std::string> { "--size",
        std::to_string(c.width) + "x" + std::to_string(c.height), "--seed", "5" }
        + c.args;
    const std::string webp = render(args + std::vector<std::string> { "--frames", "1200", "--settings", "/dev/null" },
        "--animation");
    const Started saver = start_saver(std::vector<std::string> { "run" } + args + c.run_args + long_run, c.env);
    const std::vector<int> seen = frames_seen(webp, 3);
    const Outcome o = press_until_ended(saver, c.key);
    EXPECT_EQ(o.status, 0) << o.err;
    ASSERT_EQ(seen.size(), 3u) << "frames of render seen: " << ::testing::PrintToString(seen) << "\n" << o.err;
    EXPECT_LT(seen[0], seen[1]);
    EXPECT_LT(seen[1], seen[2]);
}

const std::vector<RunCase> run_cases {
    { "window, direct, Esc ends it", {}, { "--direct" }, "Escape" },
    { "window, through the view, q ends it", { "--no-direct" }, {}, "q" },
    { "full screen, any key ends it", {}, { "--fullscreen", "--direct" }, "a" },
    { "full screen through the view", { "--no-direct" }, { "--fullscreen" }, "Return" },
    // SDL's own Wayland window, which still takes the host's buffers.
    { "window through SDL, direct", {}, { "--direct" }, "Escape", { { "SDL_VIDEODRIVER", "wayland" } } },
    { "full screen at scale 2", {}, { "--fullscreen", "--direct" }, "a", {}, 2 },
    { "window at scale 2", {}, { "--direct" }, "Escape", {}, 2 },
    // Rows of 4 KiB: buffers whose stride is longer than a row.
    { "1024 wide, direct", {}, { "--direct" }, "Escape", {}, 1, 1024, 160 },
};

INSTANTIATE_TEST_SUITE_P(Sway, WaylandRun, testing::ValuesIn(run_cases), NamedByWhat());

// The preview keeps moving beside the panel, and Esc closes the window,
// storing the settings.
TEST_F(Wayland, ConfigurePreviewMoves)
{
    start_desktop(800, 600);
    const std::string settings = (sway->home() / "config" / "settings.toml").string();
    const Started configure = start_saver({ "configure", "--settings", settings });
    std::vector<std::string> distinct;
    const bool moved = capture_until([&](const std::string& shown) {
        if (distinct.empty() || distinct.back() != shown)
            distinct.push_back(shown);
        // Before the window, the window, and the window a frame later.
        return distinct.size() == 3;
    });
    const Outcome o = press_until_ended(configure, "Escape");
    EXPECT_TRUE(moved) << "pictures seen: " << distinct.size() << "\n" << o.err;
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_NE(read_file(settings), "");
}

// Made floating and smaller by the desktop, the window takes the new size:
// nothing of it shows outside, and inside it goes on moving. Closing it
// ends the run.
TEST_F(Wayland, RunFollowsAResizeAndEndsWhenClosed)
{
    constexpr int width = 240;
    constexpr int height = 180;
    start_desktop(320, 240);
    const Started saver = start_saver(std::vector<std::string> { "run", "--seed", "3" } + long_run);
    ASSERT_TRUE(wait_for_window());
    const Outcome resized = swaymsg("[title=\"Moteswarm\"] floating enable, resize set " + std::to_string(width) + " "
        + std::to_string(height) + ", move position 0 0");
    EXPECT_EQ(resized.status, 0) << resized.out << resized.err;
    std::string inside_before;
    const bool followed = capture_until([&](const std::string& shown) {
        std::string inside;
        for (int y = 0; y < screen_height; y++) {
            for (int x = 0; x < screen_width; x++) {
                const size_t at = (size_t(y) * screen_width + x) * 3;
                if (x < width && y < height)
                    inside.append(shown, at, 3);
                else if (shown.compare(at, 3, std::string(3, background)) != 0)
                    return false;
            }
        }
        const bool moving = !inside_before.empty() && inside != inside_before;
        inside_before = inside;
        return moving;
    });
    EXPECT_TRUE(followed);
    EXPECT_EQ(swaymsg("[title=\"Moteswarm\"] kill").status, 0);
    std::optional<Outcome> o = ended(saver, polls);
    if (!o) {
        kill(saver.pid, SIGKILL);
        wait_program(saver);
    }
    ASSERT_TRUE(o) << "the run went on after its window was closed";
    EXPECT_EQ(o->status, 0) << o->err;
}

// An output whose scale changes while the window is on it: the window keeps
// its device pixels, now twice as many to a unit, and tells the compositor
// so, and the frames it shows are still whole frames of render's.
TEST_F(Wayland, RunFollowsTheOutputsScale)
{
    start_desktop(256, 160);
    const std::vector<std::string> args { "--size", "256x160", "--seed", "6" };
    const std::string webp = render(args + std::vector<std::string> { "--frames", "1200", "--settings", "/dev/null" },
        "--animation");
    const Started saver = start_saver(std::vector<std::string> { "run" } + args + long_run,
        { { "WAYLAND_DEBUG", "client" } });
    ASSERT_TRUE(wait_for_node());
    ASSERT_EQ(swaymsg("output HEADLESS-1 scale 2").status, 0);
    bool told = false;
    for (int i = 0; i < polls && !told; i++) {
        told = read_file(saver.scratch / "stderr").find("set_buffer_scale(2)") != std::string::npos;
        std::this_thread::sleep_for(poll_pause);
    }
    const std::vector<int> seen = frames_seen(webp, 2);
    const Outcome o = press_until_ended(saver, "Escape");
    EXPECT_EQ(o.status, 0);
    EXPECT_TRUE(told) << "no buffer scale of 2 told";
    EXPECT_EQ(seen.size(), 2u) << "frames of render seen: " << ::testing::PrintToString(seen);
}

// --fps shows its figures in the bottom left corner over the swarm; the rest
// of the window is what render draws, frame after frame.
TEST_F(Wayland, FpsFiguresShowOverTheSwarm)
{
    constexpr int width = 320;
    constexpr int height = 240;
    // Where the figures' box lies, from the bottom left corner.
    constexpr int corner_width = 200;
    constexpr int corner_height = 60;
    start_desktop(width, height);
    const std::vector<std::string> args { "--size", "320x240", "--seed", "4" };
    const std::string webp = render(args + std::vector<std::string> { "--frames", "1200", "--settings", "/dev/null" },
        "--animation");
    const auto outside_corner = [&](const std::string& rgb) {
        std::string outside;
        for (int y = 0; y < height; y++) {
            const size_t row = size_t(y) * width * 3;
            if (y < height - corner_height)
                outside.append(rgb, row, size_t(width) * 3);
            else
                outside.append(rgb, row + corner_width * 3, size_t(width - corner_width) * 3);
        }
        return std::hash<std::string> {}(outside);
    };
    std::unordered_map<size_t, int> by_hash;
    for_each_frame(webp, [&](int frame, const std::string& rgb) {
        by_hash.emplace(outside_corner(rgb), frame);
        return true;
    });
    const Started saver = start_saver(std::vector<std::string> { "run", "--fps", "--direct" } + args + long_run);
    std::set<int> seen;
    int64_t lit_in_corner = 0;
    capture_until([&](const std::string& shown) {
        const auto found = by_hash.find(outside_corner(shown));
        if (found == by_hash.end())
            return false;
        seen.insert(found->second);
        lit_in_corner = 0;
        for (int y = height - corner_height; y < height; y++) {
            for (int x = 0; x < corner_width; x++) {
                const size_t at = (size_t(y) * width + x) * 3;
                lit_in_corner += uint8_t(shown[at]) > 0xc0 && uint8_t(shown[at + 1]) > 0xc0;
            }
        }
        return seen.size() >= 2 && lit_in_corner > 20;
    });
    const Outcome o = press_until_ended(saver, "Escape");
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_GE(seen.size(), 2u) << "frames of render seen outside the figures";
    EXPECT_GT(lit_in_corner, 20) << "no figures in the corner";
}

struct WindowCase {
    const char* what;
    std::vector<std::string> args;
    const char* key; // that ends it
    bool windowed;   // not full screen: a pointer's image and a title bar
};

void PrintTo(const WindowCase& c, std::ostream* out) { *out << c.what; }

class WaylandWindows : public Wayland, public testing::WithParamInterface<WindowCase> {};

// The host's own client brings no GL: while its window is on screen, no
// library of GL, EGL or Mesa's drivers is mapped into the program, nor GBM
// but where libSDL2, which links it, is.
TEST_P(WaylandWindows, MapNoGlLibrary)
{
    const WindowCase& c = GetParam();
    start_desktop(800, 600);
    std::vector<std::string> args = c.args;
    if (args[0] == "configure")
        args.insert(args.end(), { "--settings", (sway->home() / "config" / "settings.toml").string() });
    const Started saver = start_saver(args);
    ASSERT_TRUE(wait_for_window());
    // A full-screen run draws in a process of its own for each output.
    const std::string proc = "/proc/" + std::to_string(saver.pid);
    std::stringstream maps(read_file(proc + "/maps"));
    std::ifstream children(proc + "/task/" + std::to_string(saver.pid) + "/children");
    for (pid_t child = 0; children >> child;)
        maps << read_file("/proc/" + std::to_string(child) + "/maps");
    const std::regex gl("lib(EGL|GL|GLX|GLESv2|OpenGL|vulkan|glapi)[._-]|/dri/|mesa", std::regex::icase);
    std::vector<std::string> found;
    std::vector<std::string> gbm;
    bool sdl = false;
    size_t lines = 0;
    for (std::string line; std::getline(maps, line); lines++) {
        if (std::regex_search(line, gl))
            found.push_back(line);
        if (line.find("/libgbm.so") != std::string::npos)
            gbm.push_back(line);
        sdl = sdl || line.find("/libSDL2") != std::string::npos;
    }
    if (!sdl)
        found.insert(found.end(), gbm.begin(), gbm.end());
    const Outcome o = press_until_ended(saver, c.key);
    EXPECT_GT(lines, 0u) << "the program's maps could not be read";
    EXPECT_TRUE(found.empty()) << ::testing::PrintToString(found);
    EXPECT_EQ(o.status, 0) << o.err;
}

const std::vector<WindowCase> window_cases {
    { "run", { "run", "--settings", "/dev/null" }, "Escape", true },
    { "run full screen", { "run", "--fullscreen", "--settings", "/dev/null" }, "a", false },
    { "configure", { "configure" }, "Escape", true },
};

// As the pointer comes over the window, the client sets the theme's arrow,
// a surface with a buffer, as the cursor, or hides the pointer in full
// screen: what it asks of the compositor, as the Wayland library logs it.
TEST_P(WaylandWindows, SetThePointersImage)
{
    const WindowCase& c = GetParam();
    start_desktop(800, 600);
    std::vector<std::string> args = c.args;
    if (args[0] == "configure")
        args.insert(args.end(), { "--settings", (sway->home() / "config" / "settings.toml").string() });
    const std::string tool = (sway->home() / "virtual_pointer").string();
    std::filesystem::copy(VIRTUAL_POINTER_TOOL, tool);
    ASSERT_EQ(chown(tool.c_str(), SwaySession::user, SwaySession::user), 0);
    const Held held { start_as_user({ tool, "hold" }) };
    const Started saver = start_saver(args, { { "WAYLAND_DEBUG", "client" } });
    ASSERT_TRUE(wait_for_saver(c.windowed));
    const std::regex set_cursor(R"(wl_pointer@\d+\.set_cursor\(\d+, (nil|wl_surface@(\d+)), )");
    std::smatch set;
    std::string log;
    for (int i = 0; i < polls / 4; i++) {
        // A jolt, which ends no full-screen run, brings the pointer in.
        run_as_user({ tool, "move", "2", "2" });
        log = read_file(saver.scratch / "stderr");
        if (std::regex_search(log, set, set_cursor))
            break;
        std::this_thread::sleep_for(poll_pause * 5);
    }
    const Outcome o = press_until_ended(saver, c.key);
    EXPECT_EQ(o.status, 0) << o.err.substr(0, 2000);
    ASSERT_FALSE(set.empty()) << "no cursor set";
    if (!c.windowed) {
        EXPECT_EQ(set[1], "nil");
        return;
    }
    ASSERT_NE(set[1], "nil");
    const std::regex attached("wl_surface@" + set[2].str() + R"(\.attach\(wl_buffer@\d+, )");
    EXPECT_TRUE(std::regex_search(log, attached)) << "the cursor's surface has no buffer";
}

// sway draws title bars: a window asks for one of the compositor's, and
// sway answers that it draws it (mode 2, server side), as its tree shows. A
// full-screen window asks for none.
TEST_P(WaylandWindows, AskForTheCompositorsTitleBar)
{
    const WindowCase& c = GetParam();
    start_desktop(800, 600);
    ASSERT_EQ(swaymsg("default_border normal").status, 0);
    ASSERT_EQ(swaymsg("default_floating_border normal").status, 0);
    std::vector<std::string> args = c.args;
    if (args[0] == "configure")
        args.insert(args.end(), { "--settings", (sway->home() / "config" / "settings.toml").string() });
    const Started saver = start_saver(args, { { "WAYLAND_DEBUG", "client" } });
    ASSERT_TRUE(wait_for_saver(c.windowed));
    // sway settles the window's border once it has its decoration.
    Outcome tree;
    for (int i = 0; i < polls / 4; i++) {
        tree = run_as_user({ "swaymsg", "-t", "get_tree" });
        if (tree.out.find(R"("border": "normal")") != std::string::npos)
            break;
        std::this_thread::sleep_for(poll_pause * 5);
    }
    const Outcome o = press_until_ended(saver, c.key);
    EXPECT_EQ(o.status, 0) << o.err.substr(0, 2000);
    const std::regex decoration(R"(zxdg_toplevel_decoration_v1@\d+\.configure\((\d+)\))");
    std::smatch mode;
    if (!c.windowed) {
        EXPECT_EQ(o.err.find("get_toplevel_decoration"), std::string::npos);
        return;
    }
    ASSERT_TRUE(std::regex_search(o.err, mode, decoration)) << "no title bar asked for";
    EXPECT_EQ(mode[1], "2");
    // sway 1.7 gives a window that floats as it maps no border, whatever
    // default_floating_border says; a tiled one has the bar.
    if (args[0] == "configure")
        return;
    // The node's border comes before its app id in sway's tree.
    const size_t node = tree.out.find(R"("app_id": "moteswarm")");
    ASSERT_NE(node, std::string::npos) << tree.out;
    const size_t border = tree.out.rfind(R"("border": ")", node);
    ASSERT_NE(border, std::string::npos) << tree.out;
    EXPECT_EQ(tree.out.substr(border, tree.out.find(',', border) - border), R"("border": "normal")");
}

INSTANTIATE_TEST_SUITE_P(Sway, WaylandWindows, testing::ValuesIn(window_cases), NamedByWhat());

// A pointer of the test's own, moved or pressed, ends a full-screen run; a
// jolt of a few pixels does not.
TEST_F(Wayland, PointerEndsAFullScreenRun)
{
    struct Case {
        const char* what;
        std::vector<std::string> action; // again until the run ends
    };
    const Case cases[] = {
        { "a move", { "move", "40", "30" } },
        { "a click", { "click" } },
    };
    start_desktop(320, 240);
    // Where the unprivileged uid may run it.
    const std::string tool = (sway->home() / "virtual_pointer").string();
    std::filesystem::copy(VIRTUAL_POINTER_TOOL, tool);
    ASSERT_EQ(chown(tool.c_str(), SwaySession::user, SwaySession::user), 0);
    const Held held { start_as_user({ tool, "hold" }) };
    for (const Case& c : cases) {
        const Started saver = start_saver({ "run", "--fullscreen", "--settings", "/dev/null", "--frames", "2400" });
        // Full screen, the saver covers the output, the pointer included.
        ASSERT_TRUE(capture_until([](const std::string& shown) {
            return std::count(shown.begin(), shown.end(), background) < std::ptrdiff_t(shown.size() / 10);
        })) << c.what;
        const Outcome jolted = run_as_user({ tool, "move", "2", "2" });
        EXPECT_EQ(jolted.status, 0) << jolted.err;
        EXPECT_FALSE(ended(saver, 5)) << c.what << ": a jolt ended the run";
        const Outcome o = act_until_ended(saver, [&] { run_as_user(std::vector<std::string> { tool } + c.action); });
        EXPECT_EQ(o.status, 0) << c.what << ": " << o.err;
    }
}

// Through the desktop's X server, the window is placed after it is mapped,
// under the seat's pointer at rest, which so moves in the window: the run
// goes on, through a jolt too, and a move of the user's ends it.
TEST_F(Wayland, ThroughXwaylandOnlyTheUsersMoveEndsAFullScreenRun)
{
    start_desktop(320, 240, SwaySession::X::xwayland);
    const std::string tool = (sway->home() / "virtual_pointer").string();
    std::filesystem::copy(VIRTUAL_POINTER_TOOL, tool);
    ASSERT_EQ(chown(tool.c_str(), SwaySession::user, SwaySession::user), 0);
    const Held held { start_as_user({ tool, "hold" }) };
    const Started saver = start_saver({ "run", "--fullscreen", "--settings", "/dev/null", "--frames", "4000" },
        { { "SDL_VIDEODRIVER", "x11" } });
    bool shown = false;
    for (int i = 0; i < polls / 4 && !shown && !ended(saver); i++) {
        shown = swaymsg("[title=\"Moteswarm\"] nop").status == 0;
        std::this_thread::sleep_for(poll_pause * 5);
    }
    EXPECT_TRUE(shown);
    EXPECT_FALSE(ended(saver, 25)) << "the run ended as its window was placed";
    EXPECT_EQ(run_as_user({ tool, "move", "2", "2" }).status, 0);
    EXPECT_FALSE(ended(saver, 25)) << "a jolt ended the run";
    const Outcome o = act_until_ended(saver, [&] { run_as_user({ tool, "move", "40", "30" }); });
    EXPECT_EQ(o.status, 0) << o.err;
}

// The processes that run on the runtime directory `run`, by their pid: a
// desktop's and its clients'.
std::vector<pid_t> processes_on(const std::filesystem::path& run)
{
    const std::string mark = "XDG_RUNTIME_DIR=" + run.string();
    std::vector<pid_t> found;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        const std::string stat = read_file(entry.path() / "stat");
        const size_t state = stat.rfind(") ");
        if (state == std::string::npos || stat[state + 2] == 'Z')
            continue;
        const std::string environment = read_file(entry.path() / "environ");
        const std::string entries = std::string(1, '\0') + environment + '\0';
        if (entries.find('\0' + mark + '\0') != std::string::npos)
            found.push_back(pid_t(std::stol(name)));
    }
    return found;
}

// Seconds since the epoch, as date +%s.%N writes them.
double seconds_now()
{
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

double modified_at(const std::filesystem::path& file)
{
    struct stat s {};
    if (stat(file.c_str(), &s) != 0)
        return 0;
    return double(s.st_mtim.tv_sec) + double(s.st_mtim.tv_nsec) / 1e9;
}

// The README's lines for sway, with timeouts of seconds for its minutes: the
// saver comes at its timeout, the lock at its own while the saver runs, and
// input after it ends the saver and starts no new one.
TEST_F(Wayland, SaverAndLockAsTheReadmeSays)
{
    const std::string readme = read_file(std::filesystem::path(MOTESWARM_SOURCE_DIR) / "README.md");
    std::smatch block;
    ASSERT_TRUE(std::regex_search(readme, block, std::regex("```sh\nexec (swayidle [^`]*)```")));
    std::string lines = std::regex_replace(block[1].str(), std::regex("\\\\\n"), " ");
    for (const auto& [minutes, seconds] :
        { std::pair { "timeout 300 ", "timeout 1 " }, { "timeout 600 ", "timeout 3 " } }) {
        const size_t at = lines.find(minutes);
        ASSERT_NE(at, std::string::npos) << minutes << " in " << lines;
        lines.replace(at, std::strlen(minutes), seconds);
    }
    start_desktop(320, 240);
    // The real swaylock, which says first when it was asked and whether the
    // saver ran then.
    const std::filesystem::path tools = sway->home() / "tools";
    const std::filesystem::path locked = sway->home() / "locked";
    const std::filesystem::path pid_file = sway->home() / "run" / "moteswarm.pid";
    std::filesystem::create_directories(tools);
    write_file(tools / "swaylock",
        "#!/bin/sh\n{ date +%s.%N; kill -0 \"$(cat " + pid_file.string() + ")\" && echo saver running; } > "
            + locked.string() + ".part\nmv " + locked.string() + ".part " + locked.string()
            + "\nexec /usr/bin/swaylock \"$@\"\n");
    std::filesystem::permissions(tools / "swaylock", std::filesystem::perms::all);
    const std::string tool = (sway->home() / "virtual_pointer").string();
    std::filesystem::copy(VIRTUAL_POINTER_TOOL, tool);
    for (const std::string& file : { tools.string(), (tools / "swaylock").string(), tool })
        ASSERT_EQ(chown(file.c_str(), SwaySession::user, SwaySession::user), 0);
    std::map<std::string, std::string> env = sway->env();
    env["PATH"] = tools.string() + ":" + std::filesystem::path(sway->program()).parent_path().string()
        + ":/usr/bin:/bin";

    const double idle_from = seconds_now();
    const Started idle = start(SwaySession::as_user({ "/bin/sh", "-c", "exec " + lines }), env, {},
        SwaySession::setpriv());
    for (int i = 0; i < polls && !std::filesystem::exists(locked); i++)
        std::this_thread::sleep_for(poll_pause);
    const std::string lock_said = read_file(locked);
    const double saver_at = modified_at(pid_file) - idle_from;
    const double lock_at = lock_said.empty() ? 0 : std::stod(lock_said) - idle_from;
    EXPECT_GT(saver_at, 0.5) << "the saver came before its timeout";
    EXPECT_LT(saver_at, 2.5) << "the saver came late";
    EXPECT_GT(lock_at, 2.5) << "the lock came before its timeout: " << lock_said;
    EXPECT_LT(lock_at, 6.0) << "the lock was held back: " << lock_said;
    EXPECT_NE(lock_said.find("saver running"), std::string::npos) << "the saver had ended as the lock came";

    const pid_t saver = pid_t(std::atol(read_file(pid_file).c_str()));
    const auto running = [saver] {
        const std::string stat = read_file("/proc/" + std::to_string(saver) + "/stat");
        const size_t state = stat.rfind(") ");
        return state != std::string::npos && stat[state + 2] != 'Z';
    };
    EXPECT_TRUE(running()) << "the saver is not running under the lock";
    const double saver_started = modified_at(pid_file);
    EXPECT_EQ(run_as_user({ tool, "move", "40", "30" }).status, 0);
    for (int i = 0; i < polls / 4 && running(); i++)
        std::this_thread::sleep_for(poll_pause);
    EXPECT_FALSE(running()) << "input after the lock left the saver running";
    std::this_thread::sleep_for(poll_pause * 25);
    EXPECT_EQ(modified_at(pid_file), saver_started) << "a new saver came straight after the input";

    kill(idle.pid, SIGTERM);
    wait_program(idle);
    sway->kill_now();
    std::vector<pid_t> left;
    for (int i = 0; i < polls / 4; i++) {
        left = processes_on(sway->home() / "run");
        if (left.empty())
            break;
        std::this_thread::sleep_for(poll_pause);
    }
    for (const pid_t pid : left)
        kill(pid, SIGKILL);
    EXPECT_TRUE(left.empty()) << "left running: " << ::testing::PrintToString(left);
}

// Where configure's blending box is, in its window's pixels.
BPoint blending_box_centre(const std::filesystem::path& settings)
{
    const AddOn addon(MOTESWARM_ADDON_PATH);
    ConfigSession session(addon, settings);
    MemoryConfigWindow output(session.window());
    session.show(output.display());
    SaverRunner runner(output.display(), *session.window().preview(), *session.window().panel_host());
    FakeClock clock;
    TickPacer pacer(clock);
    run_live(runner, session.saver(), output, pacer, LivePlan { 1, std::nullopt, FrameBufferAccess::view_only },
        [] { return false; });
    const BView* box = session.window().FindView("const:checkbox1");
    if (box == nullptr)
        return BPoint(-1, -1);
    const BRect square = dynamic_cast<const BCheckBox*>(box)->BoxFrame();
    BPoint at((square.left + square.right) / 2, (square.top + square.bottom) / 2);
    for (const BView* v = box; v->Parent() != nullptr; v = v->Parent())
        at = v->ConvertToParent(at);
    return at;
}

// A view of configure's window as drawn: where it is in the window's pixels,
// and those pixels, R, G, B.
struct DrawnView {
    BRect frame;
    std::string rgb;
};

DrawnView drawn_view(const std::filesystem::path& settings, const char* name)
{
    const AddOn addon(MOTESWARM_ADDON_PATH);
    ConfigSession session(addon, settings);
    MemoryConfigWindow output(session.window());
    session.show(output.display());
    SaverRunner runner(output.display(), *session.window().preview(), *session.window().panel_host());
    FakeClock clock;
    TickPacer pacer(clock);
    run_live(runner, session.saver(), output, pacer, LivePlan { 1, std::nullopt, FrameBufferAccess::view_only },
        [] { return false; });
    const BView* view = session.window().FindView(name);
    if (view == nullptr)
        return {};
    DrawnView drawn { view->Frame(), {} };
    for (const BView* v = view->Parent(); v != nullptr && v->Parent() != nullptr; v = v->Parent())
        drawn.frame.OffsetBy(v->Frame().left, v->Frame().top);
    const emulation::FrameBuffer& pixels = output.display().Pixels();
    for (int32 y = int32(drawn.frame.top); y <= int32(drawn.frame.bottom); y++) {
        for (int32 x = int32(drawn.frame.left); x <= int32(drawn.frame.right); x++) {
            const uint8* bgrx = pixels.RowAt(y) + size_t(x) * 4;
            drawn.rgb += { char(bgrx[2]), char(bgrx[1]), char(bgrx[0]) };
        }
    }
    return drawn;
}

// On an output of scale 2 whose units cannot hold the settings window, its
// pixels go one to a device pixel: the Done button shows whole, as drawn,
// and a click on it closes the window, storing the settings.
TEST_F(Wayland, ConfigureFitsAScaledOutput)
{
    constexpr int width = 1024;
    constexpr int height = 768;
    constexpr int scale = 2;
    start_desktop(width, height);
    ASSERT_EQ(swaymsg("output HEADLESS-1 scale " + std::to_string(scale)).status, 0);
    const DrawnView done = drawn_view(path("none.settings"), "done");
    ASSERT_FALSE(done.rgb.empty());
    const std::string tool = (sway->home() / "virtual_pointer").string();
    std::filesystem::copy(VIRTUAL_POINTER_TOOL, tool);
    ASSERT_EQ(chown(tool.c_str(), SwaySession::user, SwaySession::user), 0);
    const Held held { start_as_user({ tool, "hold" }) };
    const std::string settings = (sway->home() / "config" / "settings.toml").string();
    const Started configure = start_saver({ "configure", "--settings", settings });
    ASSERT_TRUE(wait_for_node());
    EXPECT_EQ(swaymsg("[app_id=\"moteswarm\"] move position 0 0").status, 0);
    const bool shown = capture_until([&](const std::string& rgb) {
        std::string at;
        for (int y = int(done.frame.top); y <= int(done.frame.bottom); y++) {
            at.append(rgb, (size_t(y) * width + size_t(done.frame.left)) * 3,
                size_t(done.frame.IntegerWidth() + 1) * 3);
        }
        return at == done.rgb;
    });
    EXPECT_TRUE(shown) << "no Done button where the window's pixels put it";
    const BPoint centre((done.frame.left + done.frame.right) / 2, (done.frame.top + done.frame.bottom) / 2);
    EXPECT_EQ(
        run_as_user({ tool, "moveto", std::to_string(int(centre.x) / scale), std::to_string(int(centre.y) / scale),
                        std::to_string(width / scale), std::to_string(height / scale) })
            .status,
        0);
    EXPECT_EQ(run_as_user({ tool, "click" }).status, 0);
    std::optional<Outcome> o = ended(configure, polls);
    if (!o) {
        kill(configure.pid, SIGKILL);
        wait_program(configure);
    }
    ASSERT_TRUE(o) << "a click on Done did not close the window";
    EXPECT_EQ(o->status, 0) << o->err;
    EXPECT_NE(read_file(settings), "");
}

// The seat's pointer and keys reach the settings window as the kits' input:
// a click on the blending box ticks it, and Esc closes the window, storing
// the settings; so does the compositor going, which the run reports.
TEST_F(Wayland, ConfigureTakesClicksAndKeys)
{
    struct Case {
        const char* what;
        bool compositor_dies; // else Esc closes the window
    };
    constexpr int width = 800;
    constexpr int height = 600;
    const BPoint box = blending_box_centre(path("none.settings"));
    ASSERT_GE(box.x, 0);
    for (const Case c : { Case { "Esc", false }, Case { "the compositor dies", true } }) {
        start_desktop(width, height);
        const std::string tool = (sway->home() / "virtual_pointer").string();
        std::filesystem::copy(VIRTUAL_POINTER_TOOL, tool);
        ASSERT_EQ(chown(tool.c_str(), SwaySession::user, SwaySession::user), 0);
        // There before the window, which so has its pointer as it opens.
        std::optional<Held> held;
        held.emplace(start_as_user({ tool, "hold" }));
        const std::string settings = (sway->home() / "config" / "settings.toml").string();
        const Started configure = start_saver({ "configure", "--settings", settings });
        ASSERT_TRUE(wait_for_node());
        const Outcome moved = swaymsg("[app_id=\"moteswarm\"] move position 0 0");
        EXPECT_EQ(moved.status, 0) << moved.out << moved.err;
        EXPECT_EQ(run_as_user({ tool, "moveto", std::to_string(int(box.x)), std::to_string(int(box.y)),
                                  std::to_string(width), std::to_string(height) })
                      .status,
            0);
        EXPECT_EQ(run_as_user({ tool, "click" }).status, 0);
        std::optional<Outcome> o;
        if (c.compositor_dies) {
            // Once the click has come: the next frame shows the box ticked.
            std::this_thread::sleep_for(poll_pause * 10);
            sway->kill_now();
            held.reset();
            o = ended(configure, polls);
            ASSERT_TRUE(o) << c.what << ": configure went on";
            EXPECT_EQ(o->status, 1) << c.what;
            EXPECT_EQ(o->err,
                "moteswarm: stored the settings in " + settings
                    + "\nmoteswarm: error: the Wayland compositor hung up\n")
                << c.what;
        } else {
            o = press_until_ended(configure, "Escape");
            EXPECT_EQ(o->status, 0) << o->err;
        }
        const StoredSettings stored = stored_moteswarm_settings(settings);
        bool blending = false;
        EXPECT_EQ(stored.message.FindBool("blending", &blending), B_OK) << c.what << ": " << read_file(settings);
        EXPECT_TRUE(blending) << c.what << ": " << read_file(settings);
    }
}

// The compositor going under a window ends the program with one line that
// says so, and status 1.
TEST_F(Wayland, ACompositorThatDiesEndsTheWindowWithOneLine)
{
    const WindowCase cases[] = {
        { "run", { "run", "--settings", "/dev/null" }, "", true },
        { "run full screen", { "run", "--fullscreen", "--settings", "/dev/null" }, "", false },
        { "configure", { "configure" }, "", true },
    };
    for (const WindowCase& c : cases) {
        start_desktop(320, 240);
        std::vector<std::string> args = c.args;
        std::string stored;
        if (args[0] == "configure") {
            const std::string settings = (sway->home() / "config" / "settings.toml").string();
            args.insert(args.end(), { "--settings", settings });
            stored = "moteswarm: stored the settings in " + settings + "\n";
        }
        const Started saver = start_saver(args);
        ASSERT_TRUE(wait_for_saver(c.windowed)) << c.what;
        sway->kill_now();
        const std::optional<Outcome> o = ended(saver, polls);
        if (!o) {
            kill(saver.pid, SIGKILL);
            wait_program(saver);
        }
        ASSERT_TRUE(o) << c.what << ": the program went on";
        EXPECT_EQ(o->status, 1) << c.what;
        EXPECT_EQ(o->err, stored + "moteswarm: error: the Wayland compositor hung up\n") << c.what;
    }
}

// With no compositor behind WAYLAND_DISPLAY the message says which display
// and how to choose X instead.
TEST(WaylandDisplay, MissingCompositorIsNamed)
{
    char dir[] = "/tmp/moteswarm-nowayland-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string display = std::string(dir) + "/wayland-9";
    const Outcome o = run_program(MOTESWARM_PROGRAM, { "run", "--settings", "/dev/null", "--frames", "1" },
        { { "WAYLAND_DISPLAY", display }, { "XDG_RUNTIME_DIR", dir }, { "SDL_VIDEODRIVER", "" },
            { "XDG_CONFIG_HOME", dir } },
        dir);
    std::filesystem::remove_all(dir);
    EXPECT_NE(o.status, 0);
    EXPECT_NE(o.err.find(display), std::string::npos) << o.err;
    EXPECT_NE(o.err.find("SDL_VIDEODRIVER=x11"), std::string::npos) << o.err;
}

// A compositor of the test's own (tools/bare_compositor.cpp) on a runtime
// directory of its own, stopped by its pid.
class BareCompositor {
public:
    explicit BareCompositor(const std::vector<std::string>& mode = {})
    {
        char dir[] = "/tmp/moteswarm-bare-XXXXXX";
        if (mkdtemp(dir) == nullptr)
            return;
        fDir = dir;
        fStarted = start_program(BARE_COMPOSITOR_TOOL, std::vector<std::string> { dir } + mode, {}, fDir, {});
        for (int i = 0; i < polls && read_file(fDir / "stdout") != "ready\n"; i++)
            std::this_thread::sleep_for(poll_pause);
    }
    ~BareCompositor()
    {
        if (fStarted.pid > 0) {
            kill(fStarted.pid, SIGTERM);
            wait_program(fStarted);
        }
        if (!fDir.empty())
            std::filesystem::remove_all(fDir);
    }
    BareCompositor(const BareCompositor&) = delete;
    BareCompositor& operator=(const BareCompositor&) = delete;

    bool ready() const { return read_file(fDir / "stdout") == "ready\n"; }
    const std::filesystem::path& dir() const { return fDir; }
    std::map<std::string, std::string> env(const std::string& driver) const
    {
        return { { "WAYLAND_DISPLAY", "wayland-bare" }, { "XDG_RUNTIME_DIR", fDir.string() },
            { "XDG_CONFIG_HOME", fDir.string() }, { "DISPLAY", unset_variable }, { "SDL_VIDEODRIVER", driver } };
    }

private:
    std::filesystem::path fDir;
    Started fStarted { -1, {} };
};

// A compositor that shows no desktop windows (no xdg-shell) is named so,
// whether the host's own client or SDL's would open the window: SDL's own
// would crash there.
TEST(WaylandDisplay, CompositorWithoutDesktopWindowsIsNamed)
{
    const BareCompositor compositor;
    ASSERT_TRUE(compositor.ready());
    struct Case {
        const char* what;
        std::vector<std::string> args;
        const char* driver;
    };
    const Case cases[] = {
        { "run", { "run", "--settings", "/dev/null", "--frames", "1" }, "" },
        { "run through SDL", { "run", "--settings", "/dev/null", "--frames", "1" }, "wayland" },
        { "configure through SDL", { "configure", "--settings", (compositor.dir() / "s.toml").string() }, "wayland" },
    };
    for (const Case& c : cases) {
        const Outcome o = run_program(MOTESWARM_PROGRAM, c.args, compositor.env(c.driver), compositor.dir());
        EXPECT_EQ(o.signal, 0) << c.what;
        EXPECT_EQ(o.status, 1) << c.what;
        EXPECT_NE(o.err.find("moteswarm: error: cannot open a window on the display wayland-bare"), std::string::npos)
            << c.what << ": " << o.err;
        EXPECT_NE(o.err.find("the compositor offers no xdg-shell"), std::string::npos) << c.what << ": " << o.err;
    }
}

// A compositor that takes the window and never shows it: the wait for its
// first configure ends at a stop signal, as a run ends, or after a few
// seconds with a message.
TEST(WaylandDisplay, AWindowNeverShownEndsTheWait)
{
    const BareCompositor compositor({ "silent" });
    ASSERT_TRUE(compositor.ready());
    struct Case {
        const char* what;
        std::vector<std::string> args;
        bool stopped; // by SIGTERM; else it waits out its bound
        int status;
        int signal;
        const char* said;
    };
    const std::string settings = (compositor.dir() / "s.toml").string();
    const Case cases[] = {
        { "run stopped", { "run", "--settings", "/dev/null" }, true, -1, SIGTERM, "" },
        { "configure stopped", { "configure", "--settings", settings }, true, 0, 0, "" },
        { "run unshown", { "run", "--settings", "/dev/null" }, false, 1, 0,
            "moteswarm: error: the Wayland compositor did not show the window: no configure came within 10 s\n" },
    };
    int run = 0;
    for (const Case& c : cases) {
        const std::filesystem::path scratch = compositor.dir() / ("run" + std::to_string(run++));
        std::filesystem::create_directories(scratch);
        const Started started = start_program(MOTESWARM_PROGRAM, c.args, compositor.env(""), scratch, {});
        std::this_thread::sleep_for(poll_pause * 25);
        if (c.stopped)
            kill(started.pid, SIGTERM);
        std::optional<Outcome> o = wait_within(started, poll_pause * (polls * 2));
        if (!o) {
            kill(started.pid, SIGKILL);
            wait_program(started);
        }
        ASSERT_TRUE(o) << c.what << ": the wait went on";
        EXPECT_EQ(o->status, c.status) << c.what << ": " << o->err;
        EXPECT_EQ(o->signal, c.signal) << c.what;
        EXPECT_EQ(o->err, c.said) << c.what;
    }
}

} // namespace
