/*
 * Reads and sleeps on the steady clock, with readings cut to whole microseconds.
 */
#include "runner/host_clock.h"

#include <thread>

HostClock::time_point SteadyClock::now()
{
    return std::chrono::time_point_cast<duration>(std::chrono::steady_clock::now());
}

void SteadyClock::sleep_until(time_point deadline) { std::this_thread::sleep_until(deadline); }
