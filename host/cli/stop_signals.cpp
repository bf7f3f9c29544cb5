/*
 * Records stop signals in flags that the work polls, and can afterwards end the process by the
 * first one. The handler and the static methods share file-level state, so one StopSignals at a
 * time is assumed. InterruptibleCalls reinstalls the same handler with other flags, and
 * keep_work() changes what the destructor and end_by_received() do.
 */
#include "cli/stop_signals.h"

#include <signal.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "cli/diagnostics.h"

namespace {

constexpr int stop_signals[] = { SIGINT, SIGTERM };

// The handler may interrupt any code, so it touches nothing but these volatile sig_atomic_t
// values.
volatile sig_atomic_t first_received = 0;
volatile sig_atomic_t last_received = 0;
volatile sig_atomic_t signals_received = 0;
bool installed = false;
bool work_kept = false;
struct sigaction previous[sizeof stop_signals / sizeof stop_signals[0]];
struct sigaction previous_pipe;

void note_signal(int signal)
{
    // Zero means none yet. SIGINT followed by SIGTERM leaves SIGINT as first, SIGTERM as last and
    // a count of 2.
    if (first_received == 0)
        first_received = signal;
    last_received = signal;
    signals_received = signals_received + 1;
}

void install(int flags)
{
    struct sigaction action {};
    action.sa_handler = note_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = flags;
    // Old dispositions are saved on the first install only. Saving them again when
    // InterruptibleCalls changes the flags would store note_signal itself, and the destructor
    // would then restore that.
    for (size_t i = 0; i < sizeof stop_signals / sizeof stop_signals[0]; i++)
        sigaction(stop_signals[i], &action, installed ? nullptr : &previous[i]);
}

} // namespace

StopSignals::StopSignals()
{
    first_received = 0;
    last_received = 0;
    signals_received = 0;
    work_kept = false;
    // Interrupted system calls restart: the work looks at the flag only
    // between its steps, or where an InterruptibleCalls says otherwise.
    install(SA_RESTART);
    // Set after install(), which reads it to decide whether to save.
    installed = true;
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, &previous_pipe);
}

StopSignals::~StopSignals()
{
    // A signal that lands between here and the exit must not end a run
    // whose work is already in place.
    if (work_kept) {
        // Only SIGPIPE is restored; `installed` stays true because the stop handlers remain.
        sigaction(SIGPIPE, &previous_pipe, nullptr);
        return;
    }
    for (size_t i = 0; i < sizeof stop_signals / sizeof stop_signals[0]; i++)
        sigaction(stop_signals[i], &previous[i], nullptr);
    sigaction(SIGPIPE, &previous_pipe, nullptr);
    installed = false;
}

int StopSignals::received() { return first_received; }

int StopSignals::latest() { return last_received; }

int StopSignals::count() { return signals_received; }

int StopSignals::end_by_received(int status)
{
    const int signal = first_received;
    if (signal == 0)
        return status;
    if (work_kept) {
        note(std::string("the stop signal (SIG") + sigabbrev_np(signal)
            + ") came while the outputs were moved into place, too late to stop: they are all written");
        return status;
    }
    // Death by signal skips the usual flush at exit, so buffered output is written out first.
    std::fflush(nullptr);
    struct sigaction fatal {};
    fatal.sa_handler = SIG_DFL;
    sigemptyset(&fatal.sa_mask);
    sigaction(signal, &fatal, nullptr);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    // A blocked signal would stay pending after raise(), and the process would go on to return
    // `status`.
    sigprocmask(SIG_UNBLOCK, &only, nullptr);
    raise(signal);
    return status;
}

void StopSignals::keep_work()
{
    if (installed)
        work_kept = true;
}

InterruptibleCalls::InterruptibleCalls()
{
    // Without SA_RESTART a blocked call fails with EINTR, and its caller can then use check().
    // Outside a StopSignals this does nothing.
    if (installed)
        install(0);
}

InterruptibleCalls::~InterruptibleCalls()
{
    if (installed)
        install(SA_RESTART);
}

void InterruptibleCalls::check()
{
    if (first_received != 0)
        throw StopRequested {};
}
