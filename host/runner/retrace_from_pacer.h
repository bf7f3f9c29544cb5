#pragma once

#include "emulation/display.h"
#include "runner/tick_pacer.h"

// While one lives, a saver that waits for the display's retrace waits for the
// host's next tick.
class RetraceFromPacer {
public:
    RetraceFromPacer(emulation::Display& display, TickPacer& pacer) : fDisplay(display)
    {
        fDisplay.SetRetraceSource([&pacer] { pacer.wait_for_next_tick(); });
    }
    ~RetraceFromPacer() { fDisplay.SetRetraceSource({}); }
    RetraceFromPacer(const RetraceFromPacer&) = delete;
    RetraceFromPacer& operator=(const RetraceFromPacer&) = delete;

private:
    emulation::Display& fDisplay;
};
