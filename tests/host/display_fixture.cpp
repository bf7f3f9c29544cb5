/*
 * Starts programs against a private X server, makes and captures windows on it, and polls until a
 * window or a log line appears. A test calls start_server() first, since display_env() takes
 * DISPLAY from that server for both the window tool and the program under test. start() leaves a
 * program running with its output going to files in a scratch directory, and wait() later reaps it
 * and turns those files into an Outcome.
 */
#include "display_fixture.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

extern char** environ;

namespace {

// 500 polls with 20 ms between them give a wait about 10 seconds of sleep before it reports false,
// plus the time the checks themselves take.
constexpr auto log_poll = std::chrono::milliseconds(20);
constexpr int log_polls = 500;

// Builds the null-terminated array that posix_spawnp wants. The pointers lead into the caller's
// strings, so the vector must outlive the result and stay unchanged.
std::vector<char*> pointers(std::vector<std::string>& text)
{
    std::vector<char*> p;
    for (std::string& t : text)
        p.push_back(t.data());
    p.push_back(nullptr);
    return p;
}

} // namespace

void DisplayTest::start_server(int width, int height, int depth)
{
    fServer = std::make_unique<XvfbServer>(width, height, depth);
    ASSERT_FALSE(fServer->display().empty()) << "Xvfb did not start";
}

std::map<std::string, std::string> DisplayTest::display_env(std::map<std::string, std::string> more) const
{
    // These two assignments override whatever the caller passed, which keeps a test off the
    // desktop's display and out of the user's own settings. Before start_server() DISPLAY is
    // empty.
    more["DISPLAY"] = fServer ? fServer->display() : "";
    more["XDG_CONFIG_HOME"] = path("config").string();
    return more;
}

Outcome DisplayTest::x_window(const std::vector<std::string>& args) { return run(args, display_env(), X_WINDOW_TOOL); }

std::string DisplayTest::create_window(int width, int height, const std::string& kind)
{
    std::vector<std::string> args { "create", std::to_string(width) + "x" + std::to_string(height) };
    if (!kind.empty())
        args.push_back(kind);
    const Outcome o = x_window(args);
    EXPECT_EQ(o.status, 0) << o.err;
    // The tool prints the id on a line of its own; the newline is cut so that the id can be passed
    // back as an argument.
    return o.out.substr(0, o.out.find('\n'));
}

std::string DisplayTest::capture(const std::string& id)
{
    const std::filesystem::path file = path("capture-" + id);
    const Outcome o = x_window({ "capture", id, file.string() });
    EXPECT_EQ(o.status, 0) << o.err;
    return read_file(file);
}

DisplayTest::Started DisplayTest::start(const std::vector<std::string>& args,
    const std::map<std::string, std::string>& env, const std::string& program)
{
    Started started;
    // The counter gives each start its own directory, so programs running side by side don't
    // overwrite each other's output.
    started.scratch = path("started" + std::to_string(fStarted++));
    std::filesystem::create_directories(started.scratch);
    std::vector<std::string> argv_text { program };
    argv_text.insert(argv_text.end(), args.begin(), args.end());
    const std::map<std::string, std::string> all = display_env(env);
    std::vector<std::string> env_text;
    // An inherited variable that is also in `all` is dropped rather than followed by a second
    // entry, because a lookup could find the inherited one first.
    for (char** e = environ; *e != nullptr; e++) {
        const std::string entry = *e;
        if (all.count(entry.substr(0, entry.find('='))) == 0)
            env_text.push_back(entry);
    }
    for (const auto& [key, value] : all)
        env_text.push_back(key + "=" + value);
    std::vector<char*> argv = pointers(argv_text), envp = pointers(env_text);

    const std::string out = (started.scratch / "stdout").string(), err = (started.scratch / "stderr").string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // posix_spawnp returns an error number instead of setting errno. The pid is then set to -1,
    // which wait() recognises.
    if (posix_spawnp(&started.pid, program.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0)
        started.pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    EXPECT_GT(started.pid, 0) << "cannot start " << program;
    return started;
}

Outcome DisplayTest::wait(const Started& started)
{
    Outcome outcome;
    // Passing -1 to waitpid would reap an arbitrary child, so a failed start yields a default
    // Outcome.
    if (started.pid <= 0)
        return outcome;
    int status;
    waitpid(started.pid, &status, 0);
    // A program ended by a signal has no exit status: it gets status -1 and the signal's number,
    // while a normal exit gets signal 0.
    outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    outcome.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    outcome.out = read_file(started.scratch / "stdout");
    outcome.err = read_file(started.scratch / "stderr");
    return outcome;
}

bool DisplayTest::wait_for_top_window(const std::string& geometry)
{
    for (int i = 0; i < log_polls; i++) {
        if (x_window({ "top" }).out == geometry + "\n")
            return true;
        std::this_thread::sleep_for(log_poll);
    }
    return false;
}

bool DisplayTest::wait_for_log(const std::filesystem::path& log, const std::string& line)
{
    // The newlines on both sides demand a whole line, so "draw 1" isn't found in "draw 10". A
    // log's very first line has no newline before it and doesn't match.
    return wait_for_log_part(log, "\n" + line + "\n");
}

bool DisplayTest::wait_for_log_part(const std::filesystem::path& log, const std::string& part)
{
    for (int i = 0; i < log_polls; i++) {
        if (read_file(log).find(part) != std::string::npos)
            return true;
        std::this_thread::sleep_for(log_poll);
    }
    return false;
}

std::string without_fourth_bytes(std::string rgb32)
{
    // Bytes 3, 7, 11 and so on are cleared, so two images compare equal whatever their unused
    // bytes held.
    for (size_t i = 3; i < rgb32.size(); i += 4)
        rgb32[i] = 0;
    return rgb32;
}
