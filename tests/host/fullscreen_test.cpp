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
    const Started manager = start({ "--sm-disable" }, {}, "openbox");
    ASSERT_GT(manager.pid, 0);
    // SDL waits for its window to be mapped: a window manager that comes up
    // while the window is made may never map it.
    bool managing = false;
    for (int i = 0; i < 500 && !managing; i++) {
        managing = x_window({ "wm" }).status == 0;
        if (!managing)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_TRUE(managing);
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
