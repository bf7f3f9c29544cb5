/*
 * Runs a program as a child process and gathers what it printed and how it ended. A start points
 * the child's streams at files in a scratch directory and returns at once; the wait that follows
 * reaps the child and reads those files back. The fixture gives each test its own directory and
 * each start a numbered one inside it, so captures of several runs stay apart. A separate helper
 * process can hold a settings lock while a test runs.
 */
#include "host_fixture.h"

#include "addon/addon_loader.h"
#include "commands/setting_overrides.h"
#include "settings/settings_store.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

extern char** environ;

std::string read_file(const std::filesystem::path& path)
{
    // A file that cannot be opened gives an empty string, just as an empty one does, so a test may
    // poll a log that does not exist yet.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void write_file(const std::filesystem::path& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

Started start_program(const std::string& program, const std::vector<std::string>& args,
    const std::map<std::string, std::string>& env, const std::filesystem::path& scratch, const Streams& streams)
{
    std::vector<std::string> argv_text { program };
    argv_text.insert(argv_text.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // The pointers reach into argv_text, which must stay unchanged until the spawn.
    for (std::string& a : argv_text)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    std::vector<std::string> env_text;
    for (char** e = environ; *e != nullptr; e++) {
        const std::string entry = *e;
        // An inherited variable that env also names is dropped here, so the child does not get two
        // entries for it; one mapped to unset_variable is not added back below and ends up absent.
        if (env.count(entry.substr(0, entry.find('='))) == 0)
            env_text.push_back(entry);
    }
    for (const auto& [key, value] : env) {
        if (value != unset_variable)
            env_text.push_back(key + "=" + value);
    }
    std::vector<char*> envp;
    for (std::string& e : env_text)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    Started started { -1, scratch };
    const std::string out_path = (scratch / "stdout").string(), err_path = (scratch / "stderr").string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    // A descriptor wins over a closed stream, and that over a path. The copy dup2 makes is not
    // close-on-exec, so it reaches the program even if out_fd was opened with O_CLOEXEC.
    if (streams.out_fd >= 0)
        posix_spawn_file_actions_adddup2(&actions, streams.out_fd, STDOUT_FILENO);
    else if (streams.out_closed)
        posix_spawn_file_actions_addclose(&actions, STDOUT_FILENO);
    else
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO,
            streams.out_path.empty() ? out_path.c_str() : streams.out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // File actions run in the order added, so the opens above still resolve relative paths from
    // the parent's directory.
    if (!streams.directory.empty())
        posix_spawn_file_actions_addchdir_np(&actions, streams.directory.c_str());
    const int spawned = posix_spawn(&started.pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        started.pid = -1;
    return started;
}

Outcome wait_program(const Started& started)
{
    Outcome outcome;
    if (started.pid < 0) {
        outcome.err = "cannot start the program";
        return outcome;
    }
    int status;
    waitpid(started.pid, &status, 0);
    // A child killed by SIGTERM gives status -1 and signal 15; one that exits with 2 gives status
    // 2 and signal 0.
    outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    outcome.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    outcome.out = read_file(started.scratch / "stdout");
    outcome.err = read_file(started.scratch / "stderr");
    return outcome;
}

Outcome run_program(const std::string& program, const std::vector<std::string>& args,
    const std::map<std::string, std::string>& env, const std::filesystem::path& scratch)
{
    return wait_program(start_program(program, args, env, scratch, Streams {}));
}

void HostTest::SetUp()
{
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(test->test_suite_name()) + "." + test->name();
    std::replace(name.begin(), name.end(), '/', '_');
    fDir = std::filesystem::path(MOTESWARM_TEST_SCRATCH) / name;
    // TearDown keeps the directory of a failed test, so old files may still be here.
    std::filesystem::remove_all(fDir);
    std::filesystem::create_directories(fDir);
}

void HostTest::TearDown()
{
    if (!HasFailure())
        std::filesystem::remove_all(fDir);
}

Outcome HostTest::run(const std::vector<std::string>& args, const std::map<std::string, std::string>& env,
    const std::string& program)
{
    return wait_program(start(args, env, Streams {}, program));
}

Started HostTest::start(const std::vector<std::string>& args, const std::map<std::string, std::string>& env,
    const Streams& streams, const std::string& program)
{
    // By default the configuration directory lies inside the test's own; an entry in env can
    // replace it.
    std::map<std::string, std::string> all { { "XDG_CONFIG_HOME", (fDir / "config").string() } };
    for (const auto& [key, value] : env)
        all[key] = value;
    const std::filesystem::path scratch = fDir / ("run" + std::to_string(fRun++));
    std::filesystem::create_directories(scratch);
    return start_program(program, args, all, scratch, streams);
}

std::string HostTest::render(const std::vector<std::string>& args, const char* output, bool warnings)
{
    // Named before run() raises fRun, so the number matches that run's scratch directory and the
    // next render gets another file.
    const std::filesystem::path file = path("out" + std::to_string(fRun));
    std::vector<std::string> all { "render" };
    all.insert(all.end(), args.begin(), args.end());
    all.insert(all.end(), { output, file.string() });
    const Outcome o = run(all);
    EXPECT_EQ(o.status, 0) << o.err;
    if (!warnings) {
        EXPECT_EQ(o.err, "");
    }
    return read_file(file);
}

std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

size_t nonzero_bytes(const std::string& bytes)
{
    return static_cast<size_t>(std::count_if(bytes.begin(), bytes.end(), [](char c) { return c != 0; }));
}

StoredSettings stored_moteswarm_settings(const std::filesystem::path& file)
{
    const AddOn addon(MOTESWARM_ADDON_PATH);
    return load_settings(file, addon.path(), [&addon] { return module_state(addon); });
}

StoppedLockHolder::StoppedLockHolder(const std::filesystem::path& settings)
{
    const std::filesystem::path lock = settings.parent_path() / ("." + settings.filename().string() + ".lock");
    const int fd = open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    EXPECT_GE(fd, 0) << lock;
    // The lock belongs to the open file description, which the fork shares, so the parent's close
    // below does not release it.
    fPid = fork();
    if (fPid == 0) {
        if (flock(fd, LOCK_EX) != 0)
            _exit(1);
        raise(SIGSTOP);
        _exit(0);
    }
    close(fd);
    int status = 0;
    // WUNTRACED makes the wait return when the child stops itself, which it does only after taking
    // the lock.
    EXPECT_EQ(waitpid(fPid, &status, WUNTRACED), fPid);
    EXPECT_TRUE(WIFSTOPPED(status)) << "the holder did not take the lock";
}

StoppedLockHolder::~StoppedLockHolder()
{
    // A failed fork leaves -1, and kill(-1) would signal every process the user may signal.
    if (fPid <= 0)
        return;
    // SIGKILL ends even a stopped process, and its end releases the lock.
    kill(fPid, SIGKILL);
    waitpid(fPid, nullptr, 0);
}
