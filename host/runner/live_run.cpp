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

int32 run_live(SaverRunner& runner, BScreenSaver& saver, LiveOutput& output, TickPacer& pacer, const LivePlan& plan,
    const std::function<bool()>& stop_requested)
{
    const RetraceFromPacer retrace(output.display(), pacer);
    runner.start(saver, plan.seed, output.chosen_access().value_or(plan.access));
    const StopOnExit stop(runner);
    // The saver sets its tick as it starts.
    pacer.start(plan.tick ? *plan.tick : HostClock::duration(saver.TickSize()));
    int32 f = 0;
    for (; !plan.frames || f < *plan.frames; f++) {
        if (stop_requested() || !output.handle_events(runner))
            break;
        const int64_t waits = pacer.ticks_waited();
        output.before_drawing();
        runner.draw(f);
        // A Draw that waited for the retrace waited for the tick itself.
        if (pacer.ticks_waited() == waits)
            pacer.wait_for_next_tick();
        output.present();
    }
    return f;
}
