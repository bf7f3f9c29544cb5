#include "runner/screen_supervisor.h"

#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <stdexcept>
#include <thread>

#include "cli/stop_signals.h"

namespace {

constexpr int watch_pause_ms = 100;
// How long a screen's run may take over its stop before it is killed.
constexpr std::chrono::seconds stop_grace { 5 };
constexpr std::chrono::milliseconds stop_poll { 10 };

// A run whose screen went sees it go itself and lets go of the screen's
// pixels before it stops; one that has not ended after this is stopped.
constexpr std::chrono::seconds leaving_grace { 2 };

struct ScreenRun {
    pid_t pid;
    bool leaving = false; // its screen went
    std::chrono::steady_clock::time_point left {};
    bool stopped = false; // and it was told to stop
};

pid_t start_screen_run(const std::vector<std::string>& program, const std::string& screen, unsigned seed)
{
    std::vector<std::string> args = program;
    args.insert(args.end(), { "--screen", screen, "--screen-seed", std::to_string(seed) });
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid < 0)
        throw std::runtime_error("cannot start the run on the screen " + screen + ": out of processes");
    if (pid == 0) {
        // A run whose supervisor dies goes with it; the supervisor's ignored
        // SIGPIPE is not the screen's.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (getppid() != parent)
            _exit(screen_gone_status);
        signal(SIGPIPE, SIG_DFL);
        execv(argv[0], argv.data());
        _exit(127);
    }
    return pid;
}

int status_of(int wait_status)
{
    if (WIFSIGNALED(wait_status))
        return StopSignals::exit_status(WTERMSIG(wait_status));
    return WEXITSTATUS(wait_status);
}

// Stops every run and waits for them, killing those that take too long.
void stop_all(std::map<std::string, ScreenRun>& runs)
{
    for (const auto& [screen, run] : runs)
        kill(run.pid, SIGTERM);
    const auto deadline = std::chrono::steady_clock::now() + stop_grace;
    while (!runs.empty()) {
        for (auto r = runs.begin(); r != runs.end();) {
            int status = 0;
            if (waitpid(r->second.pid, &status, WNOHANG) == r->second.pid)
                r = runs.erase(r);
            else
                ++r;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            for (const auto& [screen, run] : runs) {
                kill(run.pid, SIGKILL);
                waitpid(run.pid, nullptr, 0);
            }
            runs.clear();
        }
        std::this_thread::sleep_for(stop_poll);
    }
}

// The runs with stop_all() as the supervisor leaves, a throw included.
class Runs {
public:
    Runs() = default;
    ~Runs() { stop_all(fRuns); }
    Runs(const Runs&) = delete;
    Runs& operator=(const Runs&) = delete;

    std::map<std::string, ScreenRun>& all() { return fRuns; }

private:
    std::map<std::string, ScreenRun> fRuns;
};

} // namespace

std::vector<std::string> own_arguments()
{
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> args;
    size_t from = 0;
    for (size_t end = text.find('\0'); end != std::string::npos; end = text.find('\0', from)) {
        args.push_back(text.substr(from, end - from));
        from = end + 1;
    }
    if (args.empty())
        throw std::runtime_error("cannot read the program's own arguments from /proc/self/cmdline");
    // The program itself, wherever its path was relative to.
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error)
        args[0] = self.string();
    return args;
}

int run_on_every_screen(ScreenWatch& watch, const std::vector<std::string>& program, unsigned first_seed,
    const std::function<bool()>& stop_requested)
{
    Runs runs;
    unsigned next = 0;
    // Screens whose run found them gone before the watch did: none starts
    // there again until the screen has left the list and come back.
    std::set<std::string> went;
    // Once the window system goes, the screens' runs say so and end; the
    // watch only stops.
    bool watching = true;
    std::vector<std::string> screens;
    for (;;) {
        std::map<std::string, ScreenRun>& all = runs.all();
        if (watching)
            screens = watch.screens();
        std::erase_if(went,
            [&](const std::string& s) { return std::find(screens.begin(), screens.end(), s) == screens.end(); });
        for (const std::string& s : screens) {
            if (all.find(s) == all.end() && went.count(s) == 0)
                all.emplace(s, ScreenRun { start_screen_run(program, s, first_seed + next++) });
        }
        const auto now = std::chrono::steady_clock::now();
        for (auto& [screen, run] : all) {
            if (!run.leaving && std::find(screens.begin(), screens.end(), screen) == screens.end()) {
                run.leaving = true;
                run.left = now;
            }
            if (run.leaving && !run.stopped && now - run.left > leaving_grace) {
                run.stopped = true;
                kill(run.pid, SIGTERM);
            }
        }
        for (auto r = all.begin(); r != all.end();) {
            int status = 0;
            if (waitpid(r->second.pid, &status, WNOHANG) != r->second.pid) {
                ++r;
                continue;
            }
            const bool screen_went = r->second.leaving
                || (WIFEXITED(status) && WEXITSTATUS(status) == screen_gone_status);
            if (!screen_went) {
                all.erase(r);
                return status_of(status);
            }
            if (!r->second.leaving)
                went.insert(r->first);
            r = all.erase(r);
        }
        if (stop_requested())
            return 0;
        if (!watching && all.empty())
            return 1;
        pollfd p { watching ? watch.fd() : -1, POLLIN, 0 };
        if (p.fd < 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(watch_pause_ms));
        else
            poll(&p, 1, watch_pause_ms);
        try {
            if (watching)
                watch.update();
        } catch (const std::runtime_error&) {
            watching = false;
        }
    }
}
