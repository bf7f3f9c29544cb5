#pragma once

#include <functional>
#include <string>
#include <vector>

// The screens of a desktop as its window system names them, followed while
// it runs.
class ScreenWatch {
public:
    virtual ~ScreenWatch() = default;

    // The screens there now, in the window system's order.
    virtual std::vector<std::string> screens() const = 0;
    // Readable when the screens may have changed; -1 when there is none to
    // wait on, and update() is called every few tenths of a second.
    virtual int fd() const = 0;
    // Takes what came in. Throws std::runtime_error when the window system
    // went: the screens' runs then end by themselves, each saying so.
    virtual void update() = 0;
};

// The exit status of a run on one screen that ended because its screen went:
// not an end of the whole run.
constexpr int screen_gone_status = 75;

// A full-screen run on every screen, one process per screen, as a daemon runs
// one hack per screen: the saver's randomness is the process's own rand(), so
// no two savers share a process. Each screen's process is `program` (this
// program, as own_arguments() gives it) with `--screen NAME --screen-seed S`
// after its arguments, where screen i
// in the order the screens came gets `first_seed + i`. A screen that comes
// while the run goes on gets a run of its own; one that goes has its run end
// (by itself, as it sees its screen go, or else by SIGTERM a little later)
// and the rest go on.
//
// The run ends when one screen's run ends otherwise (input, its frames, an
// error) or `stop_requested` says so: then the others are stopped and waited
// for, and the status is the one that screen's end implies (its exit status,
// or 128 + the signal that killed it), 0 for a stop.
int run_on_every_screen(ScreenWatch& watch, const std::vector<std::string>& program, unsigned first_seed,
    const std::function<bool()>& stop_requested);

// This program and the arguments it was started with.
std::vector<std::string> own_arguments();
