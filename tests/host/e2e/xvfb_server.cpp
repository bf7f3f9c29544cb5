/*
 * Starts an X server as a child process and learns its display from a pipe. Both constructors only
 * assemble a command line and environment; start() adds the -displayfd option, launches the
 * program and blocks until the number arrives or reading fails. A server that started but reported
 * nothing keeps its pid, so the destructor still stops it.
 */
#include "xvfb_server.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "launcher.h"

#include <vector>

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
        // The 10 seconds count anew for each byte.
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

XvfbServer::XvfbServer(int width, int height, int depth, const std::vector<std::string>& extra)
{
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x" + std::to_string(depth);
    std::vector<std::string> args { "Xvfb", "-screen", "0", screen, "-nolisten", "tcp", "-noreset" };
    args.insert(args.end(), extra.begin(), extra.end());
    start(args, {});
}

XvfbServer::XvfbServer(const std::vector<std::string>& command, const std::string& display)
{
    start(command, { { "DISPLAY", display } });
}

void XvfbServer::start(std::vector<std::string> args, const std::map<std::string, std::string>& env)
{
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        return;
    // The option goes right after the program's name, so the command must not be empty.
    args.insert(args.begin() + 1, { "-displayfd", std::to_string(displayfd) });
    const std::string program = args.front();
    args.erase(args.begin());
    Streams streams;
    streams.out_path = "/dev/null";
    streams.err_discarded = true;
    streams.pass_fd = fds[1];
    streams.pass_as = displayfd;
    fPid = launch(Launch { program, args, env, true, {}, streams }).pid;
    // With this copy of the write end open, a server that exits early would cause no end of file,
    // and read_display would wait out its timeout.
    close(fds[1]);
    if (fPid > 0)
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
