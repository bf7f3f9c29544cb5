#include "runner/live_run.h"
#include "runner/retrace_from_pacer.h"

int32 run_live(SaverRunner& runner, BScreenSaver& saver, LiveOutput& output, TickPacer& pacer,
    const LivePlan& plan, const std::function<bool()>& stop_requested)
{
    const RetraceFromPacer retrace(output.display(), pacer);
    runner.start(saver, plan.seed, plan.access);
    // The saver sets its tick as it starts.
    pacer.start(plan.tick ? *plan.tick : HostClock::duration(saver.TickSize()));
    int32 f = 0;
    for (; !plan.frames || f < *plan.frames; f++) {
        if (stop_requested() || !output.handle_events(runner))
            break;
        output.before_drawing();
        const int64_t waits = pacer.ticks_waited();
        runner.draw(f);
        if (pacer.ticks_waited() == waits)
            pacer.wait_for_next_tick();
        output.present();
    }
    runner.stop();
    // The window goes after this.
    runner.pixels_leaving();
    return f;
}
