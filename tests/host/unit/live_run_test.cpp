// The live run's loop and its pacing, on a clock of the test's own: no test
// here waits for real time.
#include <gtest/gtest.h>

#include <Screen.h>
#include <ScreenSaver.h>

#include <stdexcept>
#include <vector>

#include "common/fake_clock.h"
#include "runner/live_run.h"
#include "runner/tick_pacer.h"

namespace {

using namespace std::chrono_literals;
using duration = HostClock::duration;

constexpr bigtime_t saver_tick = 25000;

// A saver whose frames take the time the test gives them, and that may wait
// for the retrace before it draws, as Moteswarm does.
class TimedSaver : public BScreenSaver {
public:
    TimedSaver(FakeClock& clock, std::vector<duration> work, bool waits)
        : BScreenSaver(nullptr, 0), fClock(clock), fWork(std::move(work)), fWaits(waits)
    {
    }
    status_t StartSaver(BView*, bool) override
    {
        SetTickSize(saver_tick);
        return B_OK;
    }
    void Draw(BView*, int32 frame) override
    {
        if (fWaits)
            BScreen().WaitForRetrace();
        drawn_at.push_back(fClock.since_start(fClock.now()));
        fClock.advance(fWork[static_cast<size_t>(frame) % fWork.size()]);
    }
    void StopSaver() override { stopped = true; }

    std::vector<duration> drawn_at;
    bool stopped = false;

private:
    FakeClock& fClock;
    std::vector<duration> fWork;
    bool fWaits;
};

class TestOutput : public LiveOutput {
public:
    TestOutput(FakeClock& clock, int32 frames_before_quit = -1) : fClock(clock), fFramesBeforeQuit(frames_before_quit)
    {
    }
    emulation::Display& display() override { return fDisplay; }
    bool handle_events(SaverRunner&) override { return fFramesBeforeQuit < 0 || fEvents++ < fFramesBeforeQuit; }
    void present() override { presented_at.push_back(fClock.since_start(fClock.now())); }

    std::vector<duration> presented_at;

private:
    FakeClock& fClock;
    int32 fFramesBeforeQuit;
    int32 fEvents = 0;
    emulation::Display fDisplay { 8, 6, B_RGB32 };
};

// Frame 2 takes almost three ticks.
const std::vector<duration> one_slow_frame { 5ms, 5ms, 70ms, 5ms, 5ms, 5ms };

struct PacedRun {
    FakeClock clock;
    TestOutput output { clock };
    SaverRunner runner { output.display() };
    TickPacer pacer { clock };

    int32 go(TimedSaver& saver, int32 frames)
    {
        return run_live(runner, saver, output, pacer, LivePlan { frames, std::nullopt, FrameBufferAccess::direct },
            [] { return false; });
    }
};

} // namespace

// Ticks fall at whole multiples of the tick from the start: a slow frame
// moves no later one, the ticks it overran are skipped rather than drawn in
// a burst, and no two frames come closer than a tick.
TEST(TickPacer, DeadlinesAreAbsoluteAndMissedTicksAreSkipped)
{
    FakeClock clock;
    TickPacer pacer(clock);
    pacer.start(25ms);
    std::vector<int64_t> ticks;
    for (const duration work : { 5ms, 5ms, 70ms, 0ms, 24ms, 26ms, 0ms }) {
        ticks.push_back(pacer.wait_for_next_tick());
        clock.advance(work);
    }
    EXPECT_EQ(ticks, (std::vector<int64_t> { 0, 1, 2, 5, 6, 7, 9 }));
    EXPECT_EQ(clock.sleeps, (std::vector<duration> { 0ms, 25ms, 50ms, 125ms, 150ms, 175ms, 225ms }));
}

// Tick 0 is the start: the first wait returns at once however late it
// comes, and the ticks after keep their places.
TEST(TickPacer, TheFirstWaitIsForTheStart)
{
    FakeClock clock;
    TickPacer pacer(clock);
    pacer.start(25ms);
    clock.advance(3ms);
    EXPECT_EQ(pacer.wait_for_next_tick(), 0);
    EXPECT_EQ(pacer.wait_for_next_tick(), 1);
    EXPECT_EQ(clock.sleeps, (std::vector<duration> { 0ms, 25ms }));
}

TEST(LiveRun, ASaverThatWaitsForTheRetraceDrawsOnTheTicks)
{
    PacedRun run;
    TimedSaver saver(run.clock, one_slow_frame, true);
    EXPECT_EQ(run.go(saver, 6), 6);
    EXPECT_EQ(saver.drawn_at, (std::vector<duration> { 0ms, 25ms, 50ms, 125ms, 150ms, 175ms }));
    EXPECT_EQ(run.pacer.ticks_waited(), 6) << "the host waited as well as the saver";
    EXPECT_EQ(run.output.presented_at, (std::vector<duration> { 5ms, 30ms, 120ms, 130ms, 155ms, 180ms }));
    EXPECT_TRUE(saver.stopped);
}

TEST(LiveRun, TheHostPacesASaverThatNeverWaits)
{
    PacedRun run;
    TimedSaver saver(run.clock, one_slow_frame, false);
    EXPECT_EQ(run.go(saver, 5), 5);
    // Each frame is drawn as the last is presented and shown on the tick
    // after, but the first, which shows at once.
    EXPECT_EQ(saver.drawn_at, (std::vector<duration> { 0ms, 5ms, 25ms, 100ms, 125ms }));
    EXPECT_EQ(run.output.presented_at, (std::vector<duration> { 5ms, 25ms, 100ms, 125ms, 150ms }));
}

// The output or a stop signal ends a run with no frame count; the saver is
// stopped either way.
TEST(LiveRun, EndsWhenTheOutputOrAStopSaysSo)
{
    {
        FakeClock clock;
        TestOutput output(clock, 3);
        SaverRunner runner(output.display());
        TickPacer pacer(clock);
        TimedSaver saver(clock, { 1ms }, true);
        EXPECT_EQ(run_live(runner, saver, output, pacer,
                      LivePlan { std::nullopt, std::nullopt, FrameBufferAccess::view_only }, [] { return false; }),
            3);
        EXPECT_TRUE(saver.stopped);
    }
    PacedRun run;
    TimedSaver saver(run.clock, { 1ms }, true);
    int checks = 0;
    EXPECT_EQ(run_live(run.runner, saver, run.output, run.pacer,
                  LivePlan { std::nullopt, std::nullopt, FrameBufferAccess::direct }, [&] { return ++checks > 4; }),
        4);
    EXPECT_TRUE(saver.stopped);
    EXPECT_EQ(saver.drawn_at.size(), 4u);
}

// A frame that throws ends the run there, and the saver is stopped and told
// its frame buffer goes all the same.
TEST(LiveRun, StopsTheSaverWhateverThrows)
{
    class FailingSaver : public TimedSaver {
    public:
        using TimedSaver::TimedSaver;
        void Draw(BView* view, int32 frame) override
        {
            if (frame == 2)
                throw std::runtime_error("frame 2 failed");
            TimedSaver::Draw(view, frame);
        }
    };
    PacedRun run;
    FailingSaver saver(run.clock, { 1ms }, true);
    EXPECT_THROW(run.go(saver, 6), std::runtime_error);
    EXPECT_EQ(saver.drawn_at.size(), 2u);
    EXPECT_TRUE(saver.stopped);
    EXPECT_FALSE(run.runner.draws_directly());
}
