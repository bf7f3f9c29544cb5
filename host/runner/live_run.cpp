#include "runner/live_run.h"
#include "runner/retrace_from_pacer.h"

namespace {

// Stops the runner's saver when the run ends, however it ends.
class StopOnExit {
public:
    explicit StopOnExit(SaverRunner& runner) : fRunner(runner) {}
    ~StopOnExit()
    {
        fRunner.stop();
        // The window goes after this.
        fRunner.pixels_leaving();
    }
    StopOnExit(const StopOnExit&) = delete;
    StopOnExit& operator=(const StopOnExit&) = delete;

private:
    SaverRunner& fRunner;
};

} // namespace

int32 run_paced(TickPacer& pacer, HostClock::duration tick, std::optional<int32> frames, const PacedFrame& frame)
{
    pacer.start(tick);
    int32 f = 0;
    for (; !frames || f < *frames; f++) {
        if (!frame.events())
            break;
        const int64_t waits = pacer.ticks_waited();
        frame.draw(f);
        if (pacer.ticks_waited() == waits)
            pacer.wait_for_next_tick();
        frame.present();
    }
    return f;
}

int32 run_live(SaverRunner& runner, BScreenSaver& saver, LiveOutput& output, TickPacer& pacer, const LivePlan& plan,
    const std::function<bool()>& stop_requested)
{
    const RetraceFromPacer retrace(output.display(), pacer);
    runner.start(saver, plan.seed, plan.access);
    const StopOnExit stop(runner);
    // The saver sets its tick as it starts.
    return run_paced(pacer, plan.tick ? *plan.tick : HostClock::duration(saver.TickSize()), plan.frames,
        PacedFrame { [&] { return !stop_requested() && output.handle_events(runner); },
            [&](int32 f) {
                output.before_drawing();
                runner.draw(f);
            },
            [&] { output.present(); } });
}
