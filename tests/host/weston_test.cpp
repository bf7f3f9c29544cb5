#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <memory>
#include <regex>
#include <sstream>
#include <thread>

#include "case_names.h"
#include "host_fixture.h"
#include "sway_session.h"
#include "weston_session.h"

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

} // namespace
