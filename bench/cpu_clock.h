#pragma once

#include <ctime>

// CPU time of the calling thread, in seconds: what the frame costs the
// machine, whatever else runs beside it.
inline double thread_cpu_seconds()
{
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}
