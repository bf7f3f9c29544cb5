/*
 * Runs a private weston compositor for a test, with its settings, runtime directory and log under
 * one temporary directory. The constructor fills that directory, then start() spawns weston and
 * polls until its shell has a helper process. A failed mkdtemp, spawn or start-up leaves its text
 * in fFailure, so read that before relying on env(). fHome and fPid also tell the destructor what
 * there is to undo: a pid above zero means processes to stop, a non-empty fHome a directory to
 * delete.
 */
#include "weston_session.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "sway_session.h"

namespace {

// 500 polls of 20 ms give weston about 10 seconds to come up.
constexpr int start_polls = 500;
constexpr std::chrono::milliseconds start_poll { 20 };
constexpr const char* socket_name = "wayland-1";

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
    // Only the first tool not found is named; an empty result means both are there.
    for (const char* tool : { "weston", "setpriv" }) {
        if (SwaySession::find_in_path(tool).empty())
            return std::string(tool) + " not installed (scripts/install-deps.sh installs it)";
    }
    return {};
}

WestonSession::WestonSession(int width, int height, const std::string& x_display)
{
    char dir[] = "/tmp/moteswarm-weston-XXXXXX";
    // mkdtemp writes the chosen name over the X's, so dir has to be a writable array. On failure
    // fHome stays empty and the destructor deletes nothing.
    if (mkdtemp(dir) == nullptr) {
        fFailure = "cannot make a directory in /tmp";
        return;
    }
    fHome = dir;
    std::filesystem::create_directories(fHome / "run");
    // The runtime directory convention asks for access by the owner alone.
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
    std::vector<std::string> args = SwaySession::as_user({ SwaySession::find_in_path("weston"),
        x_display.empty() ? "--backend=headless-backend.so" : "--backend=x11-backend.so",
        "--width=" + std::to_string(width), "--height=" + std::to_string(height),
        std::string("--socket=") + socket_name, "--config=" + (fHome / "weston.ini").string() });
    args.insert(args.begin(), SwaySession::setpriv());
    std::vector<char*> argv;
    // argv, and envp below, point into the strings of args and env_text, so neither vector may
    // change between these loops and the spawn.
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    // The environment is built from nothing, so the caller's own DISPLAY or WAYLAND_DISPLAY does
    // not leak in; DISPLAY is passed only for the X11 backend.
    std::vector<std::string> env_text { "PATH=/usr/bin:/bin", "HOME=" + fHome.string(),
        "XDG_RUNTIME_DIR=" + (fHome / "run").string() };
    if (!x_display.empty())
        env_text.push_back("DISPLAY=" + x_display);
    std::vector<char*> envp;
    for (std::string& e : env_text)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    const std::string log = (fHome / "weston.log").string();
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // File actions run in the order added: stdout is already the log when stderr is made a copy of
    // it.
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    if (posix_spawn(&fPid, SwaySession::setpriv(), &actions, nullptr, argv.data(), envp.data()) != 0)
        fPid = -1;
    posix_spawn_file_actions_destroy(&actions);
    if (fPid <= 0) {
        fFailure = "cannot start weston";
        return;
    }
    // The shell is up once its helper has started: weston makes its socket
    // before it loads the shell.
    for (int i = 0; i < start_polls; i++) {
        if (std::filesystem::exists(fHome / "run" / socket_name) && !helpers().empty())
            return;
        // A match means weston has exited and is now reaped. Clearing fPid keeps the destructor
        // from signalling a number the system may have given to another process. After a plain
        // time-out fPid stays set, and the destructor stops the process.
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
    // The kernel lists the children's pids separated by spaces. If the file cannot be read the
    // text is empty, and so is the result.
    std::istringstream children(
        read_text("/proc/" + std::to_string(fPid) + "/task/" + std::to_string(fPid) + "/children"));
    for (pid_t pid = 0; children >> pid;)
        pids.push_back(pid);
    return pids;
}

WestonSession::~WestonSession()
{
    if (fPid > 0) {
        // The children must be listed before weston is stopped, since its /proc entry goes with
        // it. They then pass to this process as the subreaper, which is what lets waitpid below
        // collect them.
        const std::vector<pid_t> left = helpers();
        kill(fPid, SIGTERM);
        waitpid(fPid, nullptr, 0);
        for (const pid_t pid : left) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
    }
    if (!fHome.empty()) {
        // The overload with an error code reports a failed removal there and does not throw it out
        // of the destructor.
        std::error_code ignored;
        std::filesystem::remove_all(fHome, ignored);
    }
}

std::map<std::string, std::string> WestonSession::env() const
{
    return SwaySession::client_env(fHome, socket_name, fLeakOptions);
}
