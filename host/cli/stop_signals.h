#pragma once

// While one of these lives, SIGINT and SIGTERM no longer kill the process:
// they ask the work in hand to stop at its next check, so that it can clean
// up and leave no half-written file behind. SIGPIPE is ignored, so that a
// reader that goes away shows as a failed write (EPIPE). The signals'
// dispositions are restored on destruction.
class StopSignals {
public:
    StopSignals();
    ~StopSignals();

    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    // The first stop signal received, or 0.
    static int received();
    // The last stop signal received, or 0; how many came. A wait that began
    // after the first one ends on the next.
    static int latest();
    static int count();
    // The shell's status for a process that a signal stopped: 128 + signal.
    static int exit_status(int signal) { return 128 + signal; }
    // Once the work has cleaned up and no StopSignals lives: when a stop
    // signal came, ends the process by that signal, as if it had not been
    // caught, so that a shell or a screen-saver daemon sees how it ended;
    // else returns `status`.
    static int end_by_received(int status);
    // The work is done and in place (every output moved there): a stop
    // signal that came or comes is no longer carried out by ending the
    // process, but said, and the run ends with its own status. The handlers
    // stay installed until the process exits.
    static void keep_work();
};

// While one lives (and a StopSignals does), a stop signal interrupts a call
// that blocks (a FIFO's open waiting for a reader, a write to a full pipe)
// instead of letting it restart, so that the caller can see the stop.
class InterruptibleCalls {
public:
    InterruptibleCalls();
    ~InterruptibleCalls();

    InterruptibleCalls(const InterruptibleCalls&) = delete;
    InterruptibleCalls& operator=(const InterruptibleCalls&) = delete;

    // Throws StopRequested when a stop signal has come.
    static void check();
};

// A stop signal ended work that was waiting or finishing.
struct StopRequested {};
