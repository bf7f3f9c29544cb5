#pragma once

#include <SupportDefs.h>

// A bar on stderr that fills as work is done; silent unless stderr is a
// terminal, so that logs and pipes get no control characters.
class ProgressBar {
public:
    ProgressBar(const char* label, int32 total);
    ~ProgressBar();

    ProgressBar(const ProgressBar&) = delete;
    ProgressBar& operator=(const ProgressBar&) = delete;

    void update(int32 done);
    // Leaves the terminal ready for the next line, whether or not the work
    // got to the end; later updates show nothing. The destructor calls it.
    void finish();

private:
    const char* fLabel;
    int32 fTotal;
    bool fShown;
    int32 fLastCells = -1;
    int32 fLastPercent = -1;
};
