#pragma once

#include <cstdint>

#include "runner/host_clock.h"

// The host's ticks: tick k falls at start + k x tick, fixed when the pacer
// starts, so that no frame's lateness moves a later tick. Waiting returns at
// the next tick still to come, as a display's retrace does: ticks that passed
// during a slow frame are skipped, never made up in a burst.
class TickPacer {
public:
    explicit TickPacer(HostClock& clock) : fClock(clock) {}

    // Makes now tick 0, with ticks `tick` apart (at least a microsecond).
    void start(HostClock::duration tick);
    // Sleeps until the first tick after the one last waited for that has not
    // passed yet; returns its number. The first wait returns tick 0 at once.
    int64_t wait_for_next_tick();

    int64_t ticks_waited() const { return fWaits; }
    HostClock::time_point tick_time(int64_t k) const { return fStart + k * fTick; }
    HostClock& clock() const { return fClock; }

private:
    HostClock& fClock;
    HostClock::duration fTick { 1 };
    HostClock::time_point fStart {};
    int64_t fLast = -1;
    int64_t fWaits = 0;
};
