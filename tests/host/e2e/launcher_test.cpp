// The launcher the end-to-end tests start programs with.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <filesystem>

#include "host_fixture.h"

namespace {

using namespace std::chrono_literals;

class Launcher : public HostTest {};

// A program that hangs is killed at the bound, and the outcome says so,
// rather than the test hanging; one that ends is waited for whole.
TEST_F(Launcher, WaitsWithABound)
{
    const Started hanging = launch(Launch { "sleep", { "60" }, {}, true, path(""), {} });
    ASSERT_GT(hanging.pid, 0);
    EXPECT_FALSE(wait_within(hanging, 50ms)) << "sleep 60 ended at once";
    const Outcome killed = wait_program(hanging, 100ms);
    EXPECT_EQ(killed.signal, SIGKILL);
    EXPECT_NE(killed.err.find("still running after 100 ms"), std::string::npos) << killed.err;

    const Outcome ended = wait_program(
        launch(Launch { "sh", { "-c", "echo out; echo err >&2; exit 3" }, {}, true, path(""), {} }));
    EXPECT_EQ(ended.status, 3);
    EXPECT_EQ(ended.out, "out\n");
    EXPECT_EQ(ended.err, "err\n");
}

// The environment is this one's with the changes, or only what is given.
TEST_F(Launcher, BuildsTheEnvironment)
{
    const std::string show = "echo \"${LAUNCHER_A-none} ${LAUNCHER_B-none} ${HOME-none}\"";
    ::setenv("LAUNCHER_A", "inherited", 1);
    const Outcome changed = wait_program(launch(Launch { "/bin/sh", { "-c", show },
        { { "LAUNCHER_A", unset_variable }, { "LAUNCHER_B", "given" } }, true, path(""), {} }));
    const Outcome only = wait_program(
        launch(Launch { "/bin/sh", { "-c", show }, { { "LAUNCHER_B", "given" } }, false, path(""), {} }));
    ::unsetenv("LAUNCHER_A");
    EXPECT_EQ(changed.out, "none given " + std::string(getenv("HOME") ? getenv("HOME") : "none") + "\n");
    EXPECT_EQ(only.out, "none given none\n");
}

} // namespace
