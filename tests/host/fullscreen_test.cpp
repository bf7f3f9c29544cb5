#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <thread>

#include "display_fixture.h"

// `moteswarm run --fullscreen` as a screen saver on a desktop: a window
// manager (openbox) in the test's X server makes the window cover the
// screen, and a key press ends the run.
namespace {

using Fullscreen = DisplayTest;

TEST_F(Fullscreen, CoversTheScreenUntilAKeyIsPressed)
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
    const Started saver = start({ "run", "--fullscreen", "--settings", "/dev/null" });
    const bool covered = wait_for_top_window("320x240+0+0");
    const Outcome top = x_window({ "top" });
    EXPECT_TRUE(covered) << top.out << top.err << read_file(saver.scratch / "stderr");
    if (covered)
        EXPECT_EQ(x_window({ "key" }).status, 0);
    else
        kill(saver.pid, SIGKILL); // it may hang in SDL, waiting to be mapped
    const Outcome o = wait(saver);
    EXPECT_EQ(o.status, 0) << o.err;
    kill(manager.pid, SIGTERM);
    wait(manager);
}

} // namespace
