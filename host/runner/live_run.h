#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>

#include "runner/saver_runner.h"
#include "runner/tick_pacer.h"

// Where a live run shows its frames: a window of the host's own, one that
// another program made, or the settings window. Its display exists before
// the saver starts.
class LiveOutput {
public:
    virtual ~LiveOutput() = default;

    virtual emulation::Display& display() = 0;
    // Takes the events that came in, following a change of the window's size
    // through the runner; false when the run should end.
    virtual bool handle_events(SaverRunner& runner) = 0;
    // Returns once the display's pixels may be written: a window whose
    // pixels the X server reads after present() returns waits here until it
    // has read them.
    virtual void before_drawing() {}
    // Shows the frame just drawn.
    virtual void present() = 0;
    // The way the saver draws on the display, where the output chose it for
    // its size; none: the plan's.
    virtual std::optional<FrameBufferAccess> chosen_access() const { return std::nullopt; }
};

struct LivePlan {
    std::optional<int32> frames; // none: until the output or a stop ends it
    std::optional<unsigned> seed;
    FrameBufferAccess access;                     // where the output chose none
    std::optional<HostClock::duration> tick = {}; // none: the saver's TickSize
};

// The tick of a hack's --delay: none keeps the saver's, and no delay at all
// is the shortest tick the pacer keeps.
inline std::optional<HostClock::duration> tick_of(std::optional<int64_t> delay_usecs)
{
    if (!delay_usecs)
        return std::nullopt;
    return HostClock::duration(std::max<int64_t>(*delay_usecs, 1));
}

// The loop of every live window. Runs the saver on `output` at ticks of the
// plan's tick from now until the plan's frames are drawn, the output ends
// the run, or `stop_requested` says so; then, however the run ends, a throw
// included, stops it and, when it draws directly, tells it B_DIRECT_STOP
// before the pixels go. Each frame: events, the pixels free to write, Draw,
// present. The display's retrace is the pacer's next tick, so that a saver
// which waits for the retrace draws on the tick; after any other Draw the
// host waits for it. The saver never sleeps. Returns the number of frames
// drawn.
int32 run_live(SaverRunner& runner, BScreenSaver& saver, LiveOutput& output, TickPacer& pacer, const LivePlan& plan,
    const std::function<bool()>& stop_requested);
