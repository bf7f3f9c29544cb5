/*
 * Checks a two-monitor run by looking up screen captures among frames rendered beforehand. The
 * fixture skips the test where a needed tool is absent, builds the programs' environment, cuts a
 * capture of the root window into its two halves and turns render's animation into a table keyed
 * by pixel bytes. The test starts the outer server, the nested one, the window manager and the
 * saver in that order, then captures until both halves have matched two different frames.
 */
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <thread>
#include <unordered_map>

#include "host_fixture.h"
#include "webp_frames.h"
#include "xvfb_server.h"

// A full-screen run on an X display of two monitors side by side (an Xephyr
// of two Xinerama screens, shown in the test's Xvfb) under a window manager:
// each monitor shows a saver of its own, drawing exactly what render draws
// for its seed at the monitor's size, and a key ends them both.
namespace {

constexpr int polls = 400;
constexpr std::chrono::milliseconds poll_pause { 20 };
constexpr int monitor_width = 320;
constexpr int monitor_height = 240;
constexpr unsigned seed = 5;

bool on_path(const std::string& name) { return std::system(("command -v " + name + " >/dev/null 2>&1").c_str()) == 0; }

class XScreens : public HostTest {
protected:
    void SetUp() override
    {
        HostTest::SetUp();
        for (const char* tool : { "Xvfb", "Xephyr", "openbox" }) {
            // A skip in SetUp also keeps the test's body from running.
            if (!on_path(tool))
                GTEST_SKIP() << tool << " is not installed (scripts/install-deps.sh installs it)";
        }
    }

    std::map<std::string, std::string> env() const
    {
        // A WAYLAND_DISPLAY or SDL_VIDEODRIVER from the caller's session could lead SDL to a
        // driver other than X11.
        return { { "DISPLAY", display }, { "XDG_CONFIG_HOME", path("config").string() },
            { "WAYLAND_DISPLAY", unset_variable }, { "SDL_VIDEODRIVER", unset_variable } };
    }

    // The two monitors' pixels as a window capture holds them, B, G, R, 0.
    std::pair<std::string, std::string> capture_monitors()
    {
        const std::filesystem::path file = path("capture");
        run({ "capture", "root", file.string() }, env(), X_WINDOW_TOOL);
        const std::string all = read_file(file);
        std::pair<std::string, std::string> halves;
        const size_t row = size_t(monitor_width) * 4;
        // Two rows of 320 x 4 = 1280 bytes lie side by side, so 240 lines make 614400 bytes. A
        // capture of another size gives two empty halves, which match no rendered frame, and the
        // caller's loop tries again.
        if (all.size() != row * 2 * monitor_height)
            return halves;
        for (int y = 0; y < monitor_height; y++) {
            halves.first.append(all, size_t(y) * row * 2, row);
            halves.second.append(all, size_t(y) * row * 2 + row, row);
        }
        return halves;
    }

    // Render's frames for `s` at a monitor's size, as captured, by their bytes.
    std::unordered_map<std::string, int> frames_of(unsigned s)
    {
        const std::string webp = render({ "--size",
                                            std::to_string(monitor_width) + "x" + std::to_string(monitor_height),
                                            "--seed", std::to_string(s), "--frames", "800", "--settings", "/dev/null" },
            "--animation");
        std::unordered_map<std::string, int> frames;
        WebPAnimInfo info;
        for_each_webp_frame(webp, &info, [&](int frame, int, const uint8_t* rgba) {
            std::string bgr0(size_t(info.canvas_width) * info.canvas_height * 4, '\0');
            for (size_t p = 0; p < bgr0.size() / 4; p++) {
                // WebP gives R, G, B, A and the capture holds B, G, R, 0: byte 0 comes from rgba
                // 2, byte 1 from 1 and byte 2 from 0, while the fourth keeps its zero fill.
                for (size_t c = 0; c < 3; c++)
                    bgr0[p * 4 + c] = char(rgba[p * 4 + 2 - c]);
            }
            // Of frames with identical pixels only the first is kept, so two different numbers
            // found later mean two different pictures.
            frames.emplace(std::move(bgr0), frame);
            return true;
        });
        return frames;
    }

    std::string display;
};

TEST_F(XScreens, EachMonitorShowsRenderFramesOfItsOwnSeedUntilAKey)
{
    // Declared before the nested server and so destroyed after it: Xephyr is stopped while the
    // server that shows it still runs.
    const XvfbServer host(2 * monitor_width, monitor_height, 24);
    ASSERT_FALSE(host.display().empty()) << "Xvfb did not start";
    const std::string size = std::to_string(monitor_width) + "x" + std::to_string(monitor_height);
    // The second screen's offset, 320x240+320+0, puts it directly to the right of the first.
    const XvfbServer nested({ "Xephyr", "-screen", size, "-screen", size + "+" + std::to_string(monitor_width) + "+0",
                                "+xinerama", "-nolisten", "tcp", "-noreset" },
        host.display());
    // env() reads this member, so it must be set before the programs below are started.
    display = nested.display();
    ASSERT_FALSE(display.empty()) << "Xephyr did not start";
    const std::filesystem::path started = path("openbox-started");
    const Started manager = start({ "--sm-disable", "--startup", "touch " + started.string() }, env(), {},
        "/usr/bin/openbox");
    bool ready = false;
    for (int i = 0; i < polls && !ready; i++) {
        ready = std::filesystem::exists(started);
        std::this_thread::sleep_for(poll_pause);
    }
    ASSERT_TRUE(ready);
    // Rendered before the saver starts, since the run goes on in the meantime and a picture past
    // the 800 rendered frames may match nothing.
    const auto left = frames_of(seed);
    const auto right = frames_of(seed + 1);
    const Started saver = start({ "run", "--fullscreen", "--direct", "--seed", std::to_string(seed), "--settings",
                                    "/dev/null", "--frames", "2400" },
        env());
    std::set<int> seen_left;
    std::set<int> seen_right;
    // Captures rarely need to hit every frame: two different matches on each side show that both
    // monitors are moving, and 400 captures are the limit.
    for (int i = 0; i < polls && (seen_left.size() < 2 || seen_right.size() < 2); i++) {
        const auto [l, r] = capture_monitors();
        if (const auto found = left.find(l); found != left.end())
            seen_left.insert(found->second);
        if (const auto found = right.find(r); found != right.end())
            seen_right.insert(found->second);
    }
    EXPECT_GE(seen_left.size(), 2u) << "frames of seed 5 on the left monitor";
    EXPECT_GE(seen_right.size(), 2u) << "frames of seed 6 on the right monitor";
    EXPECT_EQ(run({ "key" }, env(), X_WINDOW_TOOL).status, 0);
    // Allows 400 x 20 ms, or 8 seconds; a saver still running then is terminated and waited for,
    // so that it does not outlive the test.
    const bool ended = wait_within(saver, poll_pause * polls).has_value();
    if (!ended) {
        kill(saver.pid, SIGTERM);
        wait_program(saver);
    }
    EXPECT_TRUE(ended) << "a key did not end the run: " << read_file(saver.scratch / "stderr");
    kill(manager.pid, SIGTERM);
    wait_program(manager);
}

} // namespace
