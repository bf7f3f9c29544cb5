// `moteswarm run` end to end in an X server of the test's own, watched
// through the probe add-on's log of the host's calls.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <sstream>
#include <thread>

#include "host_fixture.h"
#include "xvfb_server.h"

namespace {

using namespace std::chrono_literals;

constexpr auto patience = 10s;

class RunCommand : public HostTest {
protected:
    void SetUp() override
    {
        HostTest::SetUp();
        ASSERT_FALSE(fServer.display().empty()) << "Xvfb did not start";
    }
    void TearDown() override
    {
        if (fStarted.pid > 0) {
            kill(fStarted.pid, SIGKILL);
            wait_program(fStarted);
        }
        HostTest::TearDown();
    }

    // Starts the program in the background with the probe add-on.
    void start(const std::vector<std::string>& args)
    {
        const std::vector<std::string> all { "run", "--add-on", PROBE_ADDON_PATH, "--size", "64x48" };
        fStarted = HostTest::start(all + args, { { "DISPLAY", fServer.display() }, { "PROBE_LOG", log_path() } });
        ASSERT_GT(fStarted.pid, 0) << "cannot start the program";
    }

    std::vector<std::string> calls() const
    {
        std::vector<std::string> lines;
        std::istringstream in(read_file(log_path()));
        for (std::string line; std::getline(in, line);)
            lines.push_back(line.substr(0, line.find(" on ")));
        return lines;
    }

    bool wait_for_call(const std::string& call) const
    {
        for (auto end = std::chrono::steady_clock::now() + patience; std::chrono::steady_clock::now() < end;) {
            for (const std::string& line : calls()) {
                if (line == call)
                    return true;
            }
            std::this_thread::sleep_for(20ms);
        }
        return false;
    }

    // The exit status, once the program has exited; -1 if it has not in time.
    int wait_for_exit(std::chrono::milliseconds limit)
    {
        const std::optional<Outcome> ended = wait_within(fStarted, limit);
        if (!ended)
            return -1;
        fStarted.pid = -1;
        fSignal = ended->signal;
        return ended->signal != 0 ? 128 + ended->signal : ended->status;
    }

    pid_t pid() const { return fStarted.pid; }
    // The signal that ended the program last waited for, or 0.
    int ended_by() const { return fSignal; }
    std::string log_path() const { return path("probe.log").string(); }

private:
    XvfbServer fServer { 320, 240, 24 };
    Started fStarted;
    int fSignal = 0;
};

} // namespace

// A stop signal mid-run: the saver is stopped, then told its pixels go, and
// the program ends by the signal, as a shell expects.
TEST_F(RunCommand, AStopSignalStopsTheSaverAndExitsCleanly)
{
    for (const int signal : { SIGTERM, SIGINT }) {
        std::filesystem::remove(log_path());
        start({ "--seed", "3" });
        ASSERT_TRUE(wait_for_call("draw 8"));
        kill(pid(), signal);
        EXPECT_EQ(wait_for_exit(patience), 128 + signal) << "signal " << signal;
        EXPECT_EQ(ended_by(), signal);
        const std::vector<std::string> log = calls();
        ASSERT_GE(log.size(), 4u);
        EXPECT_EQ(log[log.size() - 3], "stop");
        EXPECT_EQ(log[log.size() - 2].substr(0, 11), "direct stop");
        EXPECT_EQ(log.back(), "delete");
    }
}

// With a frame count the run ends by itself; the host's calls come in the
// host's order, the direct start with the window's own pixels.
TEST_F(RunCommand, RunsTheFramesAskedForInTheHostsOrder)
{
    start({ "--frames", "3", "--seed", "42" });
    ASSERT_EQ(wait_for_exit(patience), 0);
    const std::vector<std::string> log = calls();
    ASSERT_EQ(log.size(), 9u);
    EXPECT_EQ(log[1], "start preview 0 bounds 0,0,63,47 attached 1");
    EXPECT_EQ(log[2].substr(0, 12), "direct start");
    const std::string text = read_file(log_path());
    EXPECT_NE(text.find("format 0x8 window 0,0,63,47"), std::string::npos) << text;
    EXPECT_EQ(log[3].substr(0, 6), "draw 0");
    EXPECT_EQ(log[5], "draw 2");
    EXPECT_EQ(log[6], "stop");
    EXPECT_EQ(log[7].substr(0, 11), "direct stop");
}
