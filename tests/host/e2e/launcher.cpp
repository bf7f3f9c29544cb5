/*
 * Starts a child with posix_spawn and collects its result. `launch` builds the argument list,
 * environment and stream redirections and returns at once; the wait functions then watch the
 * child, reap it and read its output back from the scratch directory. `wait_program` ends with the
 * child reaped, by force if the bound passes, while `wait_within` leaves a child that is still
 * running for a later wait.
 */
#include "launcher.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

extern char** environ;

namespace {

// The pointers lead into the strings of `text`, which must stay alive and unchanged until the
// spawn. The closing null is how exec finds the end of the list.
std::vector<char*> pointers(std::vector<std::string>& text)
{
    std::vector<char*> p;
    for (std::string& t : text)
        p.push_back(t.data());
    p.push_back(nullptr);
    return p;
}

std::vector<std::string> environment(const Launch& launch)
{
    std::vector<std::string> text;
    if (launch.inherit_environment) {
        for (char** e = environ; *e != nullptr; e++) {
            const std::string entry = *e;
            // An inherited entry such as "HOME=/x" is dropped when `env` has the key HOME;
            // otherwise the child would get the name twice.
            if (launch.env.count(entry.substr(0, entry.find('='))) == 0)
                text.push_back(entry);
        }
    }
    for (const auto& [key, value] : launch.env) {
        // An unset variable was left out above because its key is in `env`, and is not added back
        // here.
        if (value != unset_variable)
            text.push_back(key + "=" + value);
    }
    return text;
}

// Call this once the child has been reaped, when its output files are complete.
Outcome outcome_of(const Started& started, int status)
{
    Outcome outcome;
    outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    outcome.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    outcome.out = read_file(started.scratch / "stdout");
    outcome.err = read_file(started.scratch / "stderr");
    return outcome;
}

// Whether the program ended within `limit`, without reaping it.
bool ends_within(pid_t pid, std::chrono::milliseconds limit)
{
    // A process descriptor becomes readable when the process ends, so poll can wait with a time
    // limit and leave the exit status for waitpid.
    const int fd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
    if (fd < 0)
        return true; // gone already, or no pidfd: waitpid decides
    pollfd p { fd, POLLIN, 0 };
    int ready;
    do {
        // A signal that interrupts the poll starts the full limit again.
        ready = poll(&p, 1, static_cast<int>(limit.count()));
    } while (ready < 0 && errno == EINTR);
    close(fd);
    return ready != 0;
}

} // namespace

Started launch(const Launch& launch)
{
    std::vector<std::string> argv_text { launch.program };
    argv_text.insert(argv_text.end(), launch.args.begin(), launch.args.end());
    std::vector<std::string> env_text = environment(launch);
    std::vector<char*> argv = pointers(argv_text), envp = pointers(env_text);

    const Streams& streams = launch.streams;
    const std::string out_path = (launch.scratch / "stdout").string(), err_path = (launch.scratch / "stderr").string();
    // The child carries out these actions in the order they are added, and the steps below depend
    // on that.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    // A given descriptor wins over `out_closed`, which wins over a path.
    if (streams.out_fd >= 0)
        posix_spawn_file_actions_adddup2(&actions, streams.out_fd, STDOUT_FILENO);
    else if (streams.out_closed)
        posix_spawn_file_actions_addclose(&actions, STDOUT_FILENO);
    else
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO,
            streams.out_path.empty() ? out_path.c_str() : streams.out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // Has to come after standard output is set up, since dup2 copies whatever that descriptor
    // refers to at that moment.
    if (streams.err_to_out)
        posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    else if (streams.err_discarded)
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    else
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // The copy made by dup2 stays open across exec even if `pass_fd` itself is marked
    // close-on-exec.
    if (streams.pass_fd >= 0 && streams.pass_as >= 0)
        posix_spawn_file_actions_adddup2(&actions, streams.pass_fd, streams.pass_as);
    // Comes after the opens, so relative stream paths are taken from the test's own directory, but
    // a relative program path from the new one.
    if (!streams.directory.empty())
        posix_spawn_file_actions_addchdir_np(&actions, streams.directory.c_str());
    Started started { -1, launch.scratch };
    // posix_spawnp returns an error number and may leave the pid undefined, so -1 is put back for
    // the wait functions to recognise.
    if (posix_spawnp(&started.pid, launch.program.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0)
        started.pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return started;
}

Outcome wait_program(const Started& started, std::chrono::milliseconds bound)
{
    if (started.pid <= 0) {
        Outcome outcome;
        outcome.err = "cannot start the program";
        return outcome;
    }
    if (std::optional<Outcome> ended = wait_within(started, bound))
        return *ended;
    // SIGKILL cannot be caught or ignored, so the wait that follows has an end to wait for.
    kill(started.pid, SIGKILL);
    int status = 0;
    waitpid(started.pid, &status, 0);
    Outcome outcome = outcome_of(started, status);
    outcome.err = "still running after " + std::to_string(bound.count()) + " ms, so killed\n" + outcome.err;
    return outcome;
}

std::optional<Outcome> wait_within(const Started& started, std::chrono::milliseconds limit)
{
    // On a timeout the child is not reaped, so the same `Started` can be waited for again.
    if (started.pid <= 0 || !ends_within(started.pid, limit))
        return std::nullopt;
    int status = 0;
    if (waitpid(started.pid, &status, 0) != started.pid)
        return std::nullopt;
    return outcome_of(started, status);
}
