#pragma once

#include <string>

#include <SupportDefs.h>

// What the progress display says, apart from when and where it says it.

struct ProgressState {
    int32 done;
    int32 total;
    double elapsed; // seconds since the work began
};

// One line of at most `columns` - 1 characters (a line that reaches the last
// column wraps on some terminals): a label, a bar, the per cent done, frames
// done, frames a second, time elapsed and time left. The bar narrows first
// as the terminal does, then the less telling parts are left out.
std::string progress_line(const char* label, const ProgressState& state, int columns);

// The whole run in one line, for logs: frames, time and rate.
std::string progress_summary(const char* label, const ProgressState& state);

// "0:07", "12:34", "1:02:03".
std::string clock_time(double seconds);
