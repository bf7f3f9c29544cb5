#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <thread>
#include <unordered_map>

#include "case_names.h"
#include "host_fixture.h"
#include "sway_session.h"
#include "webp_frames.h"

// A full-screen run on a Wayland desktop of several outputs, a headless
// sway: every output shows a saver of its own, drawing exactly what render
// draws for its seed at its size, one that comes while running gets one too,
// and input on any output ends them all.
namespace {

constexpr int polls = 400;
constexpr std::chrono::milliseconds poll_pause { 20 };
constexpr char background = 0x3f;
constexpr unsigned seed = 5;
const std::vector<SwaySession::Output> outputs { { 320, 240 }, { 256, 160 }, { 240, 180 } };

std::string output_name(size_t i) { return "HEADLESS-" + std::to_string(i + 1); }

class WaylandScreens : public HostTest {
protected:
    void SetUp() override
    {
        HostTest::SetUp();
        const std::string missing = SwaySession::missing_tools();
        if (!missing.empty())
            GTEST_SKIP() << missing;
    }

    void start_desktop(size_t created)
    {
        sway = std::make_unique<SwaySession>(outputs, created);
        ASSERT_EQ(sway->failure(), "");
    }

    Started start_as_user(const std::vector<std::string>& command)
    {
        return start(SwaySession::as_user(command), sway->env(), {}, SwaySession::setpriv());
    }
    Outcome run_as_user(const std::vector<std::string>& command) { return wait_program(start_as_user(command)); }

    // Output i's pixels, R, G, B; empty when grim fails.
    std::string capture(size_t i)
    {
        const Outcome o = run_as_user({ "grim", "-o", output_name(i), "-t", "ppm", "-" });
        int width = 0;
        int height = 0;
        const std::string pixels = ppm_pixels(o.out, &width, &height);
        return width == outputs[i].width && height == outputs[i].height ? pixels : std::string();
    }

    static bool until(const std::function<bool()>& done)
    {
        for (int i = 0; i < polls; i++) {
            if (done())
                return true;
            std::this_thread::sleep_for(poll_pause);
        }
        return false;
    }

    // Render's frames for output i, seed `seed + i` at its size, by their
    // bytes.
    std::unordered_map<std::string, int> frames_of(size_t i)
    {
        const std::string size = std::to_string(outputs[i].width) + "x" + std::to_string(outputs[i].height);
        const std::string webp = render(
            { "--size", size, "--seed", std::to_string(seed + i), "--frames", "800", "--settings", "/dev/null" },
            "--animation");
        std::unordered_map<std::string, int> frames;
        WebPAnimInfo info;
        for_each_webp_frame(webp, &info, [&](int frame, int, const uint8_t* rgba) {
            std::string rgb(size_t(info.canvas_width) * info.canvas_height * 3, '\0');
            for (size_t p = 0; p < rgb.size() / 3; p++) {
                for (size_t c = 0; c < 3; c++)
                    rgb[p * 3 + c] = char(rgba[p * 4 + c]);
            }
            frames.emplace(std::move(rgb), frame);
            return true;
        });
        return frames;
    }

    // Until output i has shown two different frames of `frames`, checked
    // byte for byte; the frames seen.
    std::set<int> frames_seen(size_t i, const std::unordered_map<std::string, int>& frames)
    {
        std::set<int> seen;
        until([&] {
            const auto found = frames.find(capture(i));
            if (found != frames.end())
                seen.insert(found->second);
            return seen.size() >= 2;
        });
        return seen;
    }

    // The processes `pid` started, one per screen.
    static std::vector<pid_t> children(pid_t pid)
    {
        std::ifstream in("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children");
        std::vector<pid_t> found;
        for (pid_t child = 0; in >> child;)
            found.push_back(child);
        return found;
    }

    std::optional<Outcome> ended(const Started& started) { return wait_within(started, std::chrono::milliseconds(0)); }

    // Ends `started` by SIGKILL when it outlived the test.
    static void reap(const Started& started)
    {
        kill(started.pid, SIGKILL);
        wait_program(started);
    }

    std::unique_ptr<SwaySession> sway;
};

struct ShellCase {
    const char* what;
    std::map<std::string, std::string> env;
};

void PrintTo(const ShellCase& c, std::ostream* out) { *out << c.what; }

class WaylandScreensShell : public WaylandScreens, public testing::WithParamInterface<ShellCase> {};

TEST_P(WaylandScreensShell, EachOutputShowsRenderFramesOfItsOwnSeed)
{
    start_desktop(2);
    std::vector<std::unordered_map<std::string, int>> frames;
    for (size_t i = 0; i < outputs.size(); i++)
        frames.push_back(frames_of(i));
    std::map<std::string, std::string> env = sway->env();
    env.insert(GetParam().env.begin(), GetParam().env.end());
    const Started saver = start(SwaySession::as_user({ sway->program(), "run", "--fullscreen", "--direct", "--seed",
                                    std::to_string(seed), "--settings", "/dev/null", "--frames", "2400" }),
        env, {}, SwaySession::setpriv());
    for (size_t i = 0; i < 2; i++)
        EXPECT_EQ(frames_seen(i, frames[i]).size(), 2u) << output_name(i);
    // An output that comes while the run goes on gets a saver of its own,
    // with the next seed.
    const Outcome created = run_as_user({ "swaymsg", "create_output" });
    EXPECT_EQ(created.status, 0) << created.out << created.err;
    EXPECT_EQ(frames_seen(2, frames[2]).size(), 2u) << output_name(2);
    EXPECT_EQ(children(saver.pid).size(), 3u);
    EXPECT_FALSE(ended(saver));
    kill(saver.pid, SIGTERM);
    const Outcome o = wait_program(saver);
    EXPECT_EQ(o.signal, SIGTERM) << o.err;
}

// Outputs that go: a sway inside the test's sway, whose two outputs are
// windows there (WL-1, WL-2). Closing one takes its output away: its saver
// lets go of the pixels, then stops, and the other saver runs on.
TEST_F(WaylandScreens, AnOutputThatGoesHasItsSaverStoppedAndTheRestRunOn)
{
    sway = std::make_unique<SwaySession>(800, 300);
    ASSERT_EQ(sway->failure(), "");
    const std::filesystem::path home = sway->home();
    const std::string ready = (home / "inner-ready").string();
    std::ofstream(home / "inner.conf") << "swaybg_command -\nxwayland disable\n"
                                       << "exec sh -c 'echo $WAYLAND_DISPLAY > " << ready << ".part && mv " << ready
                                       << ".part " << ready << "'\n";
    const std::string probe = (home / "ProbeSaver").string();
    std::filesystem::copy(PROBE_ADDON_PATH, probe);
    const std::string log = (home / "probe.log").string();
    std::map<std::string, std::string> env = sway->env();
    env["WLR_BACKENDS"] = "wayland";
    env["WLR_WL_OUTPUTS"] = "2";
    env["WLR_RENDERER"] = "pixman";
    env["WLR_LIBINPUT_NO_DEVICES"] = "1";
    // Floating, each of its own size, so that one going leaves the other as
    // it is.
    const Outcome floating = run_as_user(
        { "swaymsg", "for_window [title=\"^wlroots\"] \"floating enable, resize set 320 240\"" });
    EXPECT_EQ(floating.status, 0) << floating.out << floating.err;
    const Started inner = start(SwaySession::as_user({ "sway", "-c", (home / "inner.conf").string() }), env, {},
        SwaySession::setpriv());
    ASSERT_TRUE(until([&] { return !read_file(ready).empty(); })) << read_file(inner.scratch / "stderr");
    std::string inner_display = read_file(ready);
    inner_display.pop_back();
    std::map<std::string, std::string> saver_env = sway->env();
    saver_env["WAYLAND_DISPLAY"] = inner_display;
    saver_env["PROBE_LOG"] = log;
    const Started saver = start(
        SwaySession::as_user({ sway->program(), "run", "--fullscreen", "--add-on", probe, "--settings", "/dev/null" }),
        saver_env, {}, SwaySession::setpriv());
    std::vector<pid_t> runs;
    EXPECT_TRUE(until([&] {
        runs = children(saver.pid);
        const std::string text = read_file(log);
        size_t drawing = 0;
        for (size_t at = text.find("draw 1 "); at != std::string::npos; at = text.find("draw 1 ", at + 1))
            drawing++;
        return runs.size() == 2 && drawing == 2;
    })) << read_file(log);
    const size_t before = read_file(log).size();
    const Outcome closed = run_as_user({ "swaymsg", "[title=\"wlroots - WL-2\"] kill" });
    EXPECT_EQ(closed.status, 0) << closed.out << closed.err;
    EXPECT_TRUE(until([&] { return children(saver.pid).size() == 1; }));
    // The other saver still draws.
    const size_t after = read_file(log).size();
    EXPECT_TRUE(until([&] { return read_file(log).size() > after; }));
    EXPECT_FALSE(ended(saver));
    std::istringstream lines(read_file(log).substr(before));
    std::vector<std::string> calls;
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("draw ", 0) != 0)
            calls.push_back(line.substr(0, line.find(" on ")));
    }
    EXPECT_EQ(calls, (std::vector<std::string> { "direct stop", "stop", "delete" }));
    kill(saver.pid, SIGTERM);
    wait_program(saver);
    kill(inner.pid, SIGTERM);
    wait_program(inner);
}

const std::vector<ShellCase> shell_cases {
    { "on the overlay layer", {} },
    // As on a compositor with no layer shell (weston, mutter).
    { "a toplevel full screen on each output", { { "MOTESWARM_NO_LAYER_SHELL", "1" } } },
};

INSTANTIATE_TEST_SUITE_P(Sway, WaylandScreensShell, testing::ValuesIn(shell_cases), NamedByWhat());

struct EndCase {
    const char* what;
    // The tool's commands, again until the run ends; "key" types a key.
    std::vector<std::vector<std::string>> actions;
    std::map<std::string, std::string> env = {};
};

void PrintTo(const EndCase& c, std::ostream* out) { *out << c.what; }

class WaylandScreensEnd : public WaylandScreens, public testing::WithParamInterface<EndCase> {};

// Input on any output ends the runs on every output, and the whole with 0.
TEST_P(WaylandScreensEnd, InputOnAnyOutputEndsEveryRun)
{
    start_desktop(2);
    const std::string tool = (sway->home() / "virtual_pointer").string();
    std::filesystem::copy(VIRTUAL_POINTER_TOOL, tool);
    ASSERT_EQ(chown(tool.c_str(), SwaySession::user, SwaySession::user), 0);
    const Started held = start_as_user({ tool, "hold" });
    std::map<std::string, std::string> env = sway->env();
    env.insert(GetParam().env.begin(), GetParam().env.end());
    const Started saver = start(
        SwaySession::as_user({ sway->program(), "run", "--fullscreen", "--settings", "/dev/null" }), env, {},
        SwaySession::setpriv());
    std::vector<pid_t> runs;
    const bool shown = until([&] {
        runs = children(saver.pid);
        for (size_t i = 0; i < 2; i++) {
            if (capture(i).find_first_not_of(background) == std::string::npos)
                return false;
        }
        return runs.size() == 2;
    });
    EXPECT_TRUE(shown);
    std::optional<Outcome> o;
    for (int i = 0; i < polls / 4 && !o; i++) {
        for (const std::vector<std::string>& action : GetParam().actions) {
            if (action[0] == "key")
                run_as_user({ "wtype", "-s", "200", "-k", "a" });
            else
                run_as_user(std::vector<std::string> { tool } + action);
        }
        for (int wait = 0; wait < 10 && !o; wait++) {
            std::this_thread::sleep_for(poll_pause);
            o = ended(saver);
        }
    }
    if (!o)
        reap(saver);
    kill(held.pid, SIGTERM);
    wait_program(held);
    ASSERT_TRUE(o) << "the run went on";
    EXPECT_EQ(o->status, 0) << o->err;
    for (const pid_t run : runs)
        EXPECT_NE(kill(run, 0), 0) << "a screen's run outlived the whole";
}

// The layout is 576 x 240 wide, the second output from x 320.
const std::vector<EndCase> end_cases {
    { "a move on the second output", { { "moveto", "450", "100", "576", "240" }, { "move", "40", "30" } } },
    { "a key", { { "key" } } },
    { "a move on the second output's toplevel", { { "moveto", "450", "100", "576", "240" }, { "move", "40", "30" } },
        { { "MOTESWARM_NO_LAYER_SHELL", "1" } } },
    { "a key to a toplevel", { { "key" } }, { { "MOTESWARM_NO_LAYER_SHELL", "1" } } },
};

INSTANTIATE_TEST_SUITE_P(Sway, WaylandScreensEnd, testing::ValuesIn(end_cases), NamedByWhat());

} // namespace
