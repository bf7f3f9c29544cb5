#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <thread>
#include <unordered_map>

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

    void start_desktop(int width, int height)
    {
        sway = std::make_unique<SwaySession>(width, height);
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
        for (int i = 0; i < tries; i++) {
            int status = 0;
            if (waitpid(started.pid, &status, WNOHANG) == started.pid) {
                Outcome o;
                o.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
                o.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
                o.out = read_file(started.scratch / "stdout");
                o.err = read_file(started.scratch / "stderr");
                return o;
            }
            if (i + 1 < tries)
                std::this_thread::sleep_for(poll_pause);
        }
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
    Started started;
    ~Held()
    {
        kill(started.pid, SIGTERM);
        waitpid(started.pid, nullptr, 0);
    }
};

struct RunCase {
    const char* what;
    std::vector<std::string> args; // for run and render alike
    std::vector<std::string> run_args;
    const char* key; // that ends the run
    std::map<std::string, std::string> env = {};
    int width = 256;
    int height = 160;
};

void PrintTo(const RunCase& c, std::ostream* out) { *out << c.what; }

class WaylandRun : public Wayland, public testing::WithParamInterface<RunCase> {};

// The window fills the output, so the capture is the window: every frame
// it shows is one that render draws, and it keeps moving.
TEST_P(WaylandRun, ShowsWhatRenderDrawsFrameAfterFrame)
{
    const RunCase& c = GetParam();
    start_desktop(c.width, c.height);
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
    // Rows of 4 KiB: buffers whose stride is longer than a row.
    { "1024 wide, direct", {}, { "--direct" }, "Escape", {}, 1024, 160 },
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
    std::ifstream maps("/proc/" + std::to_string(saver.pid) + "/maps");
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
    { "run", { "run", "--settings", "/dev/null" }, "Escape" },
    { "run full screen", { "run", "--fullscreen", "--settings", "/dev/null" }, "a" },
    { "configure", { "configure" }, "Escape" },
};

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
        ASSERT_TRUE(wait_for_node()) << c.what;
        const Outcome jolted = run_as_user({ tool, "move", "2", "2" });
        EXPECT_EQ(jolted.status, 0) << jolted.err;
        EXPECT_FALSE(ended(saver, 5)) << c.what << ": a jolt ended the run";
        const Outcome o = act_until_ended(saver, [&] { run_as_user(std::vector<std::string> { tool } + c.action); });
        EXPECT_EQ(o.status, 0) << c.what << ": " << o.err;
    }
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

// The seat's pointer and keys reach the settings window as the kits' input:
// a click on the blending box ticks it, and Esc closes the window, storing
// the settings.
TEST_F(Wayland, ConfigureTakesClicksAndKeys)
{
    constexpr int width = 800;
    constexpr int height = 600;
    start_desktop(width, height);
    const BPoint box = blending_box_centre(path("none.settings"));
    ASSERT_GE(box.x, 0);
    const std::string tool = (sway->home() / "virtual_pointer").string();
    std::filesystem::copy(VIRTUAL_POINTER_TOOL, tool);
    ASSERT_EQ(chown(tool.c_str(), SwaySession::user, SwaySession::user), 0);
    // There before the window, which so has its pointer as it opens.
    const Held held { start_as_user({ tool, "hold" }) };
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
    const Outcome o = press_until_ended(configure, "Escape");
    EXPECT_EQ(o.status, 0) << o.err;
    const StoredSettings stored = stored_moteswarm_settings(settings);
    bool blending = false;
    EXPECT_EQ(stored.message.FindBool("blending", &blending), B_OK) << read_file(settings);
    EXPECT_TRUE(blending) << read_file(settings);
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

} // namespace
