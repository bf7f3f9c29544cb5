#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <optional>
#include <thread>

#include "display_fixture.h"

// `moteswarm run --fullscreen` as a screen saver on a desktop: a window
// manager (openbox) in the test's X server makes the window cover the
// screen, the swarm goes on moving there, and a key press ends the run.
// Going full screen, SDL drops the window's surface, even at the same size;
// a window that drew on into the old one would freeze on its first frame.
namespace {

struct FullscreenCase {
    const char* what;
    std::vector<std::string> args;
};

void PrintTo(const FullscreenCase& c, std::ostream* out) { *out << c.what; }

class Fullscreen : public DisplayTest, public testing::WithParamInterface<FullscreenCase> {};

TEST_P(Fullscreen, CoversTheScreenAndMovesUntilAKeyIsPressed)
{
    start_server(320, 240);
    // SDL waits for its window to be mapped, and openbox may never map a
    // window asked for while it starts: the saver waits until openbox runs
    // the command it runs once it has started.
    const std::filesystem::path started = path("openbox-started");
    const Started manager = start({ "--sm-disable", "--startup", "touch " + started.string() }, {}, "openbox");
    ASSERT_GT(manager.pid, 0);
    bool ready = false;
    for (int i = 0; i < 500 && !ready; i++) {
        ready = std::filesystem::exists(started);
        if (!ready)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_TRUE(ready);
    const Started saver = start(
        std::vector<std::string> { "run", "--fullscreen", "--settings", "/dev/null" } + GetParam().args);
    const bool covered = wait_for_top_window("320x240+0+0");
    const Outcome top = x_window({ "top" });
    EXPECT_TRUE(covered) << top.out << top.err << read_file(saver.scratch / "stderr");
    if (covered) {
        // The first picture, and two after it.
        std::vector<std::string> distinct;
        for (int i = 0; i < 500 && distinct.size() < 3; i++) {
            const std::string shown = capture("root");
            if (distinct.empty() || distinct.back() != shown)
                distinct.push_back(shown);
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        EXPECT_EQ(distinct.size(), 3u) << "the window stopped moving";
        EXPECT_EQ(x_window({ "key" }).status, 0);
    } else
        kill(saver.pid, SIGKILL); // it may hang in SDL, waiting to be mapped
    const Outcome o = wait_program(saver);
    EXPECT_EQ(o.status, 0) << o.err;
    kill(manager.pid, SIGTERM);
    wait_program(manager);
}

const std::vector<FullscreenCase> fullscreen_cases {
    { "from_the_default_size", {} },
    { "from_the_screen_s_size", { "--size", "320x240" } },
};

INSTANTIATE_TEST_SUITE_P(Sizes, Fullscreen, testing::ValuesIn(fullscreen_cases),
    [](const testing::TestParamInfo<FullscreenCase>& info) { return std::string(info.param.what); });

class PlacedLate : public DisplayTest {
protected:
    // The exit status of `started` if it ends within `limit`; it is left
    // running when it does not.
    static std::optional<int> ends_within(const Started& started, std::chrono::milliseconds limit)
    {
        const std::optional<Outcome> ended = wait_within(started, limit);
        if (!ended)
            return std::nullopt;
        return ended->status;
    }
};

// A window manager that moves the window once it is mapped, under a pointer
// at rest, moves the pointer's place in the window: the run goes on after a
// jolt of the desk, and a move of the user's ends it.
TEST_F(PlacedLate, OnlyTheUsersMoveEndsTheRun)
{
    start_server(320, 240);
    ASSERT_EQ(x_window({ "pointer", "160", "120" }).status, 0);
    const Started placer = start({ "place-next", "10", "5" }, {}, X_WINDOW_TOOL);
    ASSERT_TRUE(wait_for_log_part(placer.scratch / "stdout", "ready"));
    const Started saver = start({ "run", "--fullscreen", "--settings", "/dev/null", "--frames", "4000" });
    const Outcome placed = wait_program(placer);
    EXPECT_EQ(placed.status, 0) << placed.err;
    // The size of the screen, which the window covers once it is in place.
    EXPECT_TRUE(wait_for_top_window("320x240+10+5")) << x_window({ "top" }).out;
    EXPECT_EQ(x_window({ "nudge", "2", "2" }).status, 0);
    std::optional<int> status = ends_within(saver, std::chrono::milliseconds(500));
    EXPECT_FALSE(status) << "the window's placing ended the run: " << read_file(saver.scratch / "stderr");
    for (int i = 0; i < 20 && !status; i++) {
        EXPECT_EQ(x_window({ "nudge", "30", "20" }).status, 0);
        status = ends_within(saver, std::chrono::milliseconds(200));
    }
    if (!status) {
        kill(saver.pid, SIGKILL);
        wait_program(saver);
    }
    EXPECT_EQ(status, std::optional(0)) << "a move of the pointer did not end the run";
}

} // namespace
