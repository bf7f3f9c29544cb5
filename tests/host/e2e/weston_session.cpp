/*
 * Runs weston as a child process in a throwaway directory under /tmp and gives tests the
 * environment a client needs to reach it. The constructor lays out the directories and
 * configuration, then start() launches weston and polls until it is usable. A failed mkdtemp,
 * launch or wait leaves its text in fFailure, so callers check failure() before using the session.
 * The destructor works from fPid and fHome, which show how far construction came.
 */
#include "weston_session.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

#include "launcher.h"
#include "sway_session.h"

namespace {

// 500 polls with 20 ms between them give weston about 10 seconds to come up.
constexpr int start_polls = 500;
constexpr std::chrono::milliseconds start_poll { 20 };
constexpr const char* socket_name = "wayland-1";

// A file that cannot be opened reads as empty, which helpers() then takes as no children.
std::string read_text(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

std::string WestonSession::missing_tools()
{
    for (const char* tool : { "weston", "setpriv" }) {
        if (SwaySession::find_in_path(tool).empty())
            return std::string(tool) + " not installed (scripts/install-deps.sh installs it)";
    }
    return {};
}

WestonSession::WestonSession(int width, int height, const std::string& x_display)
{
    // mkdtemp writes the chosen name over the X's, so this has to be a writable array.
    char dir[] = "/tmp/moteswarm-weston-XXXXXX";
    if (mkdtemp(dir) == nullptr) {
        fFailure = "cannot make a directory in /tmp";
        return;
    }
    fHome = dir;
    std::filesystem::create_directories(fHome / "run");
    std::filesystem::permissions(fHome / "run", std::filesystem::perms::owner_all);
    std::filesystem::create_directories(fHome / "config");
    // No screen blanking, no on-screen keyboard beside the shell's own
    // helper, and no panel, whose launcher would open a terminal over the
    // window at a stray click.
    std::ofstream(fHome / "weston.ini") << "[core]\nidle-time=0\n[input-method]\npath=\n[shell]\npanel-position=none\n";
    fLeakOptions = SwaySession::copy_program(fHome);
    start(width, height, x_display);
}

void WestonSession::start(int width, int height, const std::string& x_display)
{
    // The shell's helper outlives weston by a moment: it comes to this
    // process then, which reaps it.
    prctl(PR_SET_CHILD_SUBREAPER, 1);
    const std::vector<std::string> args = SwaySession::as_user({ SwaySession::find_in_path("weston"),
        x_display.empty() ? "--backend=headless-backend.so" : "--backend=x11-backend.so",
        "--width=" + std::to_string(width), "--height=" + std::to_string(height),
        std::string("--socket=") + socket_name, "--config=" + (fHome / "weston.ini").string() });
    std::map<std::string, std::string> environment { { "PATH", "/usr/bin:/bin" }, { "HOME", fHome.string() },
        { "XDG_RUNTIME_DIR", (fHome / "run").string() } };
    if (!x_display.empty())
        environment["DISPLAY"] = x_display;
    const std::string log = (fHome / "weston.log").string();
    Streams streams;
    // Both output streams go to one file, which the failure text below quotes.
    streams.out_path = log;
    streams.err_to_out = true;
    fPid = launch(Launch { SwaySession::setpriv(), args, environment, false, {}, streams }).pid;
    if (fPid <= 0) {
        fFailure = "cannot start weston";
        return;
    }
    // The shell is up once its helper has started: weston makes its socket
    // before it loads the shell.
    for (int i = 0; i < start_polls; i++) {
        if (std::filesystem::exists(fHome / "run" / socket_name) && !helpers().empty())
            return;
        // A weston that has already exited is reaped here, and fPid is reset so that the
        // destructor does not signal a pid that may be reused. After a plain timeout fPid stays
        // set, and the destructor stops weston.
        if (waitpid(fPid, nullptr, WNOHANG) == fPid) {
            fPid = -1;
            break;
        }
        std::this_thread::sleep_for(start_poll);
    }
    fFailure = "weston did not start: " + read_text(log);
}

std::vector<pid_t> WestonSession::helpers() const
{
    std::vector<pid_t> pids;
    // The kernel lists the children as pids separated by spaces: "812 815 " yields two entries.
    std::istringstream children(
        read_text("/proc/" + std::to_string(fPid) + "/task/" + std::to_string(fPid) + "/children"));
    for (pid_t pid = 0; children >> pid;)
        pids.push_back(pid);
    return pids;
}

WestonSession::~WestonSession()
{
    if (fPid > 0) {
        // Taken before the kill: once weston is reaped, its /proc entry is gone.
        const std::vector<pid_t> left = helpers();
        kill(fPid, SIGTERM);
        waitpid(fPid, nullptr, 0);
        for (const pid_t pid : left) {
            kill(pid, SIGTERM);
            // Works on a grandchild only because start() made this process the subreaper.
            waitpid(pid, nullptr, 0);
        }
    }
    if (!fHome.empty()) {
        // The error_code overload reports failure without throwing out of the destructor.
        std::error_code ignored;
        std::filesystem::remove_all(fHome, ignored);
    }
}

std::map<std::string, std::string> WestonSession::env() const
{
    return SwaySession::client_env(fHome, socket_name, fLeakOptions);
}
