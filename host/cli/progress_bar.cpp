/*
 * Redraws a progress line from a ticker thread while the working thread merely stores a count.
 * fLock guards drawing and the finished flag; active_lock guards the pointer through which
 * break_line() reaches the current display. A live display registers itself, draws once and then
 * starts tick(); finish() draws the last state, stops the ticker and unregisters.
 */
#include "cli/progress_bar.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

namespace {

// Ten redraws a second: at least one every 0.2 s, never more than 20.
constexpr std::chrono::milliseconds redraw_interval { 100 };
constexpr int fallback_columns = 80;

// The display that is drawing now, for messages that must end its line.
std::mutex active_lock;
ProgressBar* active = nullptr;

bool live_terminal(int fd, const char* term)
{
    return isatty(fd) == 1 && term != nullptr && *term != '\0' && std::strcmp(term, "dumb") != 0;
}

int terminal_columns(int fd)
{
    winsize size {};
    // A terminal that does not know its size can report 0 columns, which counts as a failure here.
    if (ioctl(fd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0)
        return size.ws_col;
    return fallback_columns;
}

void write_all(int fd, const std::string& text)
{
    size_t written = 0;
    while (written < text.size()) {
        // write may accept only part of the text, so each round continues after the bytes already
        // taken.
        const ssize_t n = write(fd, text.data() + written, text.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return; // a terminal that went away: nothing more to show
        written += static_cast<size_t>(n);
    }
}

} // namespace

// The label is kept as a pointer, so its string must outlive the display. A total of zero or less
// is taken as 1.
ProgressBar::ProgressBar(const char* label, int32 total, ProgressMode mode, int fd, const char* term,
    std::chrono::milliseconds interval)
    : fLabel(label), fTotal(total > 0 ? total : 1), fMode(mode), fFd(fd),
      fLive(mode != ProgressMode::quiet && live_terminal(fd, term)), fInterval(interval),
      fStart(std::chrono::steady_clock::now())
{
    if (!fLive)
        return;
    {
        std::lock_guard<std::mutex> guard(active_lock);
        active = this;
    }
    {
        std::lock_guard<std::mutex> guard(fLock);
        draw();
    }
    fTicker = std::thread([this] { tick(); });
}

ProgressBar::ProgressBar(const char* label, int32 total, ProgressMode mode)
    : ProgressBar(label, total, mode, STDERR_FILENO, std::getenv("TERM"), redraw_interval)
{
}

ProgressBar::~ProgressBar() { finish(); }

// Relaxed order is enough because the count stands alone: no other data is published through it.
void ProgressBar::update(int32 done) { fDone.store(done, std::memory_order_relaxed); }

void ProgressBar::finish()
{
    {
        // Released before the join, since the ticker needs fLock to wake and leave. It is also
        // released before active_lock is taken: break_line() locks active_lock first and then
        // fLock, and the opposite nesting here could deadlock.
        std::lock_guard<std::mutex> guard(fLock);
        if (fFinished)
            return;
        fFinished = true;
        if (fLive) {
            draw();
            end_line();
        } else if (fMode == ProgressMode::verbose) {
            write_all(fFd, progress_summary(fLabel, state()) + "\n");
        }
    }
    fWake.notify_all();
    if (fTicker.joinable())
        fTicker.join();
    std::lock_guard<std::mutex> guard(active_lock);
    // A display created later may have taken the slot, and its registration must stay.
    if (active == this)
        active = nullptr;
}

void ProgressBar::break_line()
{
    std::lock_guard<std::mutex> guard(active_lock);
    if (active == nullptr)
        return;
    // active_lock stays held meanwhile, so finish() cannot unregister this display while its line
    // is being ended.
    std::lock_guard<std::mutex> line(active->fLock);
    active->end_line();
}

void ProgressBar::tick()
{
    // Signals are for the thread that runs the work.
    sigset_t all;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, nullptr);

    std::unique_lock<std::mutex> guard(fLock);
    // The flag is tested before the first wait, so a finish() that precedes it is not missed. A
    // timeout returns false and redraws; a finished display returns true and ends the thread.
    while (!fWake.wait_for(guard, fInterval, [this] { return fFinished; }))
        draw();
}

void ProgressBar::draw()
{
    // Back to the line's start, the line, and clear what a longer one left.
    write_all(fFd, "\r" + progress_line(fLabel, state(), terminal_columns(fFd)) + "\033[K");
    fMidLine = true;
}

void ProgressBar::end_line()
{
    // Makes repeated calls harmless: one newline for each drawn line, however many messages
    // follow.
    if (fMidLine)
        write_all(fFd, "\n");
    fMidLine = false;
}

ProgressState ProgressBar::state() const
{
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - fStart;
    return ProgressState { fDone.load(std::memory_order_relaxed), fTotal, elapsed.count() };
}
