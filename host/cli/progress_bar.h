#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include <SupportDefs.h>

#include "cli/progress_line.h"

enum class ProgressMode {
    quiet,   // nothing, ever
    normal,  // the line, on a terminal only
    verbose, // the line on a terminal; elsewhere one summary line at the end
};

// The progress of a long run, redrawn in place on stderr ten times a second
// (so that elapsed and remaining time move even while a frame or the final
// write takes long), fitted to the terminal's width at each redraw. Nothing is
// drawn when stderr is not a terminal or the terminal is dumb, so that logs
// and pipes get no control characters.
//
// Messages printed through cli/diagnostics.h end the line first; finish()
// ends it for good and may be called more than once: by the code that stops
// a run early (never from a signal handler itself) and by the destructor.
class ProgressBar {
public:
    // fd and term (the TERM variable, or null) say where the line goes;
    // the line is redrawn every `interval`.
    ProgressBar(const char* label, int32 total, ProgressMode mode, int fd, const char* term,
        std::chrono::milliseconds interval);
    ProgressBar(const char* label, int32 total, ProgressMode mode = ProgressMode::normal);
    ~ProgressBar();

    ProgressBar(const ProgressBar&) = delete;
    ProgressBar& operator=(const ProgressBar&) = delete;

    // Frames done so far; cheap enough to call for every frame.
    void update(int32 done);
    void finish();

    // Ends the line of whichever display is drawing, so that another message
    // starts on a line of its own; the display goes on below it.
    static void break_line();

private:
    void tick();
    void draw();     // callers hold fLock
    void end_line(); // callers hold fLock
    ProgressState state() const;

    const char* fLabel;
    int32 fTotal;
    ProgressMode fMode;
    int fFd;
    bool fLive;
    std::chrono::milliseconds fInterval;
    std::chrono::steady_clock::time_point fStart;
    std::atomic<int32> fDone { 0 };

    std::mutex fLock;
    std::condition_variable fWake;
    bool fFinished = false;
    bool fMidLine = false;
    std::thread fTicker;
};
