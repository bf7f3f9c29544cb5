// `moteswarm run` end to end in an X server of the test's own, watched
// through the probe add-on's log of the host's calls.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <sstream>
#include <thread>

#include "host_fixture.h"
#include "xvfb_server.h"

extern char** environ;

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
        if (fPid > 0) {
            kill(fPid, SIGKILL);
            waitpid(fPid, nullptr, 0);
        }
        HostTest::TearDown();
    }

    // Starts the program in the background with the probe add-on.
    void start(const std::vector<std::string>& args)
    {
        std::vector<std::string> all { MOTESWARM_PROGRAM, "run", "--add-on", PROBE_ADDON_PATH, "--size", "64x48" };
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (std::string& a : all)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        std::vector<std::string> env_text { "DISPLAY=" + fServer.display(), "PROBE_LOG=" + log_path(),
            "XDG_CONFIG_HOME=" + path("config").string() };
        for (char** e = environ; *e != nullptr; e++) {
            const std::string entry = *e;
            if (entry.rfind("DISPLAY=", 0) != 0 && entry.rfind("PROBE_LOG=", 0) != 0)
                env_text.push_back(entry);
        }
        std::vector<char*> envp;
        for (std::string& e : env_text)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        ASSERT_EQ(posix_spawn(&fPid, all[0].c_str(), nullptr, nullptr, argv.data(), envp.data()), 0);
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
        for (auto end = std::chrono::steady_clock::now() + limit; std::chrono::steady_clock::now() < end;) {
            int status;
            if (waitpid(fPid, &status, WNOHANG) == fPid) {
                fPid = -1;
                fSignal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            std::this_thread::sleep_for(5ms);
        }
        return -1;
    }

    pid_t pid() const { return fPid; }
    // The signal that ended the program last waited for, or 0.
    int ended_by() const { return fSignal; }
    std::string log_path() const { return path("probe.log").string(); }

private:
    XvfbServer fServer { 320, 240, 24 };
    pid_t fPid = -1;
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
