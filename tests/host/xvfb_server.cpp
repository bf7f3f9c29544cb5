/*
 * Starts an X server as a child process and learns its display number through a pipe. Both
 * constructors put together a command and an environment for start(), which spawns the server and
 * blocks until read_display() has the number or gives up. Failure shows only as an empty fDisplay.
 * A server that was spawned but never reported keeps its fPid, so the destructor still stops it.
 */
#include "xvfb_server.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

extern char** environ;

namespace {

constexpr int displayfd = 3;
constexpr int start_timeout_ms = 10000;

// The display number Xvfb writes to `fd` once it listens, ":N"; empty when
// it exits or says nothing in time.
std::string read_display(int fd)
{
    std::string number;
    for (;;) {
        pollfd p { fd, POLLIN, 0 };
        // The time limit is for each byte, not for the whole number, as every pass polls anew.
        if (poll(&p, 1, start_timeout_ms) <= 0)
            return {};
        char c;
        if (read(fd, &c, 1) != 1)
            return {};
        if (c == '\n')
            return number.empty() ? std::string() : ":" + number;
        number += c;
    }
}

} // namespace

XvfbServer::XvfbServer(int width, int height, int depth)
{
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x" + std::to_string(depth);
    start({ "Xvfb", "-screen", "0", screen, "-nolisten", "tcp", "-noreset" }, environ);
}

XvfbServer::XvfbServer(const std::vector<std::string>& command, const std::string& display)
{
    std::vector<std::string> env_text;
    for (char** e = environ; *e != nullptr; e++) {
        // The inherited DISPLAY is dropped, since with two entries of that name the child might
        // find the old one first.
        if (std::string(*e).rfind("DISPLAY=", 0) != 0)
            env_text.emplace_back(*e);
    }
    env_text.push_back("DISPLAY=" + display);
    std::vector<char*> envp;
    for (std::string& e : env_text)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    start(command, envp.data());
}

void XvfbServer::start(std::vector<std::string> args, char** env)
{
    int fds[2];
    if (pipe(fds) != 0)
        return;
    // The option goes right behind the program's name, so args must hold at least that name.
    args.insert(args.begin() + 1, { "-displayfd", std::to_string(displayfd) });
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Closed first: the read end may itself be fd 3.
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_adddup2(&actions, fds[1], displayfd);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    const bool spawned = posix_spawnp(&fPid, argv[0], &actions, nullptr, argv.data(), env) == 0;
    posix_spawn_file_actions_destroy(&actions);
    // With this copy of the write end closed, the server's exit ends the pipe and read_display()
    // returns at once; otherwise it would wait out its limit.
    close(fds[1]);
    if (!spawned)
        fPid = -1;
    else
        fDisplay = read_display(fds[0]);
    close(fds[0]);
}

XvfbServer::~XvfbServer()
{
    if (fPid <= 0)
        return;
    kill(fPid, SIGTERM);
    waitpid(fPid, nullptr, 0);
}
