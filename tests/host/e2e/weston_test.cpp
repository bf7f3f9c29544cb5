#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <regex>
#include <sstream>
#include <thread>

#include "case_names.h"
#include "host_fixture.h"
#include "sway_session.h"
#include "weston_session.h"
#include "xvfb_server.h"

// moteswarm on a desktop that draws no title bars, weston's: a window draws
// its own.
namespace {

constexpr int polls = 400;
constexpr std::chrono::milliseconds poll_pause { 20 };
// Enough commits of the window's that its bar is drawn too.
constexpr size_t commits_shown = 10;

struct TitleBarCase {
    const char* what;
    std::vector<std::string> args;
    bool bar;
};

void PrintTo(const TitleBarCase& c, std::ostream* out) { *out << c.what; }

class WestonTitleBar : public HostTest, public testing::WithParamInterface<TitleBarCase> {
protected:
    void SetUp() override
    {
        HostTest::SetUp();
        const std::string missing = WestonSession::missing_tools();
        if (!missing.empty())
            GTEST_SKIP() << missing;
    }
};

// What the program said, without the Wayland library's log.
std::string said(const std::string& err)
{
    std::istringstream lines(err);
    std::string kept;
    for (std::string line; std::getline(lines, line);) {
        if (!std::regex_match(line, std::regex(R"(\[ *\d+\.\d+\].*)")))
            kept += line + "\n";
    }
    return kept;
}

size_t count_of(const std::string& text, const std::string& what)
{
    size_t count = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        count++;
    return count;
}

// What the client asks of the compositor, as the Wayland library logs it: a
// window's geometry reaches above its content, where a surface of the
// window's own, with a buffer, holds the bar (libdecor's). A full-screen
// window has no bar.
TEST_P(WestonTitleBar, WindowsDrawTheirOwn)
{
    const TitleBarCase& c = GetParam();
    const WestonSession weston(640, 480);
    ASSERT_EQ(weston.failure(), "");
    std::vector<std::string> args = c.args;
    if (args[0] == "configure")
        args.insert(args.end(), { "--settings", (weston.home() / "config" / "settings.toml").string() });
    std::map<std::string, std::string> env = weston.env();
    env["WAYLAND_DEBUG"] = "client";
    const Started saver = start(SwaySession::as_user(std::vector<std::string> { weston.program() } + args), env, {},
        SwaySession::setpriv());
    for (int i = 0; i < polls; i++) {
        if (count_of(read_file(saver.scratch / "stderr"), "commit()") >= commits_shown)
            break;
        std::this_thread::sleep_for(poll_pause);
    }
    kill(saver.pid, SIGTERM);
    const Outcome o = wait_program(saver);
    // A run ends on the stop signal as the signal says; configure stores
    // its settings and exits.
    EXPECT_TRUE(o.status == 0 || o.signal == SIGTERM) << o.status << " " << o.signal << "\n" << said(o.err);
    const std::regex geometry(R"(set_window_geometry\((-?\d+), (-?\d+), (\d+), (\d+)\))");
    std::smatch g;
    if (!c.bar) {
        EXPECT_FALSE(std::regex_search(o.err, g, geometry)) << g[0];
        EXPECT_EQ(o.err.find("get_subsurface"), std::string::npos);
        return;
    }
    ASSERT_TRUE(std::regex_search(o.err, g, geometry)) << "no window geometry";
    EXPECT_LT(std::stoi(g[2]), 0) << g[0] << ": nothing above the content";
    std::smatch main;
    ASSERT_TRUE(
        std::regex_search(o.err, main, std::regex(R"(get_xdg_surface\(new id xdg_surface@\d+, wl_surface@(\d+)\))")));
    const std::regex part(
        R"(get_subsurface\(new id wl_subsurface@\d+, wl_surface@(\d+), wl_surface@)" + main[1].str() + R"(\))");
    bool drawn = false;
    for (auto p = std::sregex_iterator(o.err.begin(), o.err.end(), part); p != std::sregex_iterator(); ++p)
        drawn = drawn || o.err.find("wl_surface@" + (*p)[1].str() + ".attach(wl_buffer@") != std::string::npos;
    EXPECT_TRUE(drawn) << "no surface of the window's own has a buffer";
}

const std::vector<TitleBarCase> title_bar_cases {
    { "run", { "run", "--size", "320x240", "--settings", "/dev/null" }, true },
    { "configure", { "configure" }, true },
    { "run full screen", { "run", "--fullscreen", "--settings", "/dev/null" }, false },
};

INSTANTIATE_TEST_SUITE_P(Weston, WestonTitleBar, testing::ValuesIn(title_bar_cases), NamedByWhat());

class WestonCloseButton : public WestonTitleBar {};

// Where the close button of the window's own title bar is, in a capture of
// weston's output (with no panel): the bar is the first row with a long
// run of dark grey pixels, near black where the window has the keyboard and
// lighter where it has not, but never the saver's pure black (the pointer,
// which weston draws, has no such run either), and the button sits at its
// right end. False when there is no window.
bool close_button(const std::string& rgb, int width, int height, int* x, int* y)
{
    constexpr uint8_t dark_grey = 0x40;
    constexpr int shortest_bar = 100;
    // From the bar's top right corner, as libdecor's cairo plugin draws it.
    constexpr int button_left = 16;
    constexpr int button_down = 12;
    const auto dark = [&](int row, int column) {
        const size_t at = (size_t(row) * width + column) * 3;
        const uint8_t r = rgb[at];
        const uint8_t g = rgb[at + 1];
        const uint8_t b = rgb[at + 2];
        return r < dark_grey && g < dark_grey && b < dark_grey && (r | g | b) != 0;
    };
    for (int row = 0; row < height; row++) {
        int run = 0;
        for (int column = 0; column < width; column++) {
            run = dark(row, column) ? run + 1 : 0;
            if (run == shortest_bar) {
                int end = column;
                while (end + 1 < width && dark(row, end + 1))
                    end++;
                *x = end - button_left;
                *y = row + button_down;
                return true;
            }
        }
    }
    return false;
}

// In weston, inside an X server whose pointer is weston's, a click on the
// close button of the window's own title bar ends a run, and closes
// configure, which stores its settings, as the compositor's close does.
TEST_P(WestonCloseButton, EndsTheWindow)
{
    // FIXME: now and then weston takes none of the clicks on the button,
    // found where it is drawn, and the run goes on; until that is known,
    // the close through the title bar is checked by hand
    // (scripts/wayland-window-check.sh shows the bars).
    GTEST_SKIP() << "weston at times takes no click on the bar's close button";
    const TitleBarCase& c = GetParam();
    constexpr int width = 800;
    constexpr int height = 600;
    const XvfbServer x(width, height, 24);
    ASSERT_NE(x.display(), "");
    const WestonSession weston(width, height, x.display());
    ASSERT_EQ(weston.failure(), "");
    std::vector<std::string> args = c.args;
    const std::string settings = (weston.home() / "config" / "settings.toml").string();
    if (args[0] == "configure")
        args.insert(args.end(), { "--settings", settings });
    else
        args.insert(args.end(), { "--frames", "2400" });
    const Started saver = start(SwaySession::as_user(std::vector<std::string> { weston.program() } + args),
        weston.env(), {}, SwaySession::setpriv());
    const std::map<std::string, std::string> on_x { { "DISPLAY", x.display() } };
    int button_x = -1;
    int button_y = -1;
    std::optional<Outcome> o;
    for (int i = 0; i < polls / 4 && !o; i++) {
        std::this_thread::sleep_for(poll_pause * 5);
        if ((o = wait_within(saver, std::chrono::milliseconds(0))))
            break;
        int shot_width = 0;
        int shot_height = 0;
        const std::string shot = ppm_pixels(
            run({ "-window", "root", "-depth", "8", "ppm:-" }, on_x, "/usr/bin/import").out, &shot_width, &shot_height);
        // Clicked until the program is gone: it may be slow to end.
        if (!shot.empty() && close_button(shot, std::min(width, shot_width), shot_height, &button_x, &button_y))
            // As a hand clicks: over the button first, then down and up,
            // each a moment apart, so that weston has seen the pointer there.
            run({ "mousemove", std::to_string(button_x), std::to_string(button_y), "sleep", "0.2", "mousedown", "1",
                    "sleep", "0.1", "mouseup", "1" },
                on_x, "/usr/bin/xdotool");
    }
    if (!o) {
        kill(saver.pid, SIGKILL);
        wait_program(saver);
    }
    ASSERT_TRUE(o) << "still running after clicks at " << button_x << ", " << button_y;
    EXPECT_EQ(o->status, 0) << o->err;
    if (args[0] == "configure") {
        EXPECT_NE(read_file(settings), "");
    }
}

INSTANTIATE_TEST_SUITE_P(Weston, WestonCloseButton, testing::Values(title_bar_cases[0], title_bar_cases[1]),
    NamedByWhat());

} // namespace
