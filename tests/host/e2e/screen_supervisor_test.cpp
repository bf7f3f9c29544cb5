#include <gtest/gtest.h>

#include <signal.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <map>
#include <mutex>
#include <sstream>
#include <thread>

#include "host_fixture.h"
#include "runner/screen_supervisor.h"

// The run on every screen, with a shell for each screen's process: each
// writes down its screen, seed and pid, and sleeps until it is stopped or
// killed; the screen "closing" says its screen went as soon as it starts.
namespace {

constexpr int polls = 300;
constexpr std::chrono::milliseconds poll_pause { 10 };

class FakeScreens : public ScreenWatch {
public:
    std::vector<std::string> screens() const override
    {
        const std::lock_guard<std::mutex> lock(fMutex);
        return fScreens;
    }
    int fd() const override { return -1; }
    void update() override {}

    void set(const std::vector<std::string>& screens)
    {
        const std::lock_guard<std::mutex> lock(fMutex);
        fScreens = screens;
    }

private:
    mutable std::mutex fMutex;
    std::vector<std::string> fScreens;
};

struct ScreenProcess {
    unsigned seed;
    pid_t pid;
};

class ScreenSupervisor : public HostTest {
protected:
    // The screens' processes started so far, by screen; a screen started
    // twice keeps its last.
    std::map<std::string, ScreenProcess> started() const
    {
        std::istringstream lines(read_file(path("started")));
        std::map<std::string, ScreenProcess> all;
        std::string screen;
        ScreenProcess p {};
        while (lines >> screen >> p.seed >> p.pid)
            all[screen] = p;
        return all;
    }
    size_t starts() const
    {
        const std::string text = read_file(path("started"));
        return size_t(std::count(text.begin(), text.end(), '\n'));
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
    static bool alive(pid_t pid) { return kill(pid, 0) == 0; }

    std::vector<std::string> program() const
    {
        const std::string log = path("started").string();
        return { "/bin/sh", "-c",
            "[ \"$2\" = closing ] && exit " + std::to_string(screen_gone_status) + "; echo \"$2 $4 $$\" >> " + log
                + "; exec sleep 60",
            "sh" };
    }
};

TEST_F(ScreenSupervisor, EachScreenItsOwnRunAndSeedUntilOneEnds)
{
    FakeScreens screens;
    screens.set({ "A", "B" });
    std::atomic<bool> stop = false;
    auto status = std::async(std::launch::async,
        [&] { return run_on_every_screen(screens, program(), 10, [&] { return stop.load(); }); });
    ASSERT_TRUE(until([&] { return started().size() == 2; })) << read_file(path("started"));
    EXPECT_EQ(started()["A"].seed, 10u);
    EXPECT_EQ(started()["B"].seed, 11u);

    // One that comes gets the next seed; one that goes is stopped alone; one
    // whose run finds it gone is not started again while it is listed.
    screens.set({ "A", "C", "closing" });
    EXPECT_TRUE(until([&] { return started().count("C") == 1 && !alive(started()["B"].pid); }));
    EXPECT_EQ(started()["C"].seed, 12u);
    std::this_thread::sleep_for(poll_pause * 30);
    EXPECT_TRUE(alive(started()["A"].pid));
    EXPECT_TRUE(alive(started()["C"].pid));
    EXPECT_EQ(starts(), 3u) << read_file(path("started"));

    // Any other end of one run ends them all, with its status.
    const std::map<std::string, ScreenProcess> last = started();
    kill(last.at("A").pid, SIGUSR1);
    const bool ended = status.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
    stop = true;
    EXPECT_TRUE(ended);
    EXPECT_EQ(status.get(), 128 + SIGUSR1);
    EXPECT_FALSE(alive(last.at("C").pid));
}

// A stop ends every screen's run and the whole with 0.
TEST_F(ScreenSupervisor, StopEndsEveryRun)
{
    FakeScreens screens;
    screens.set({ "A", "B" });
    std::atomic<bool> stop = false;
    auto status = std::async(std::launch::async,
        [&] { return run_on_every_screen(screens, program(), 0, [&] { return stop.load(); }); });
    ASSERT_TRUE(until([&] { return started().size() == 2; }));
    stop = true;
    EXPECT_EQ(status.get(), 0);
    for (const auto& [screen, p] : started())
        EXPECT_FALSE(alive(p.pid)) << screen;
}

} // namespace
