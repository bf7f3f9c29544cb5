/*
 * Drives a saver through a fixed number of frames and hands the sink its begin, frames and end in
 * that order.
 */
#include "runner/headless_run.h"

#include "outputs/frame_sink.h"

bool run_headless(SaverRunner& runner, BScreenSaver& saver, const HeadlessPlan& plan, FrameSink& sink,
    const std::function<bool(int32 frames_done)>& progress)
{
    // Outside the try, since a start that throws leaves no running saver to stop.
    runner.start(saver, plan.seed, plan.access);
    // A sink that fails or is stopped still leaves the saver stopped.
    try {
        sink.begin(runner.pixels(), runner.tick());
        for (int32 f = 0; f < plan.frames; f++) {
            // With move_every 3 the buffer moves before frames 3, 6 and 9, never before frame 0.
            if (plan.move_every > 0 && f > 0 && f % plan.move_every == 0)
                runner.move_frame_buffer();
            runner.draw(f);
            sink.frame(runner.pixels(), f);
            if (progress && !progress(f + 1)) {
                runner.stop();
                return false;
            }
        }
        sink.end(runner.pixels());
    } catch (...) {
        runner.stop();
        throw;
    }
    runner.stop();
    return true;
}
