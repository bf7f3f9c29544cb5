#include "runner/tick_pacer.h"

#include <algorithm>

void TickPacer::start(HostClock::duration tick)
{
    fTick = std::max(tick, HostClock::duration(1));
    fStart = fClock.now();
    fLast = -1;
    fWaits = 0;
}

int64_t TickPacer::wait_for_next_tick()
{
    // The first tick at or after now, counted from the start; rounding up
    // keeps a tick that falls exactly now. The first wait is for the start
    // itself, however little after it comes: the first frame shows at once,
    // not a tick late.
    const HostClock::duration since = fClock.now() - fStart;
    const int64_t due = since.count() <= 0 || fLast < 0 ? 0 : (since.count() + fTick.count() - 1) / fTick.count();
    const int64_t next = std::max(fLast + 1, due);
    fClock.sleep_until(tick_time(next));
    fLast = next;
    fWaits++;
    return next;
}
