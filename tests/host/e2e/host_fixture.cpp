/*
 * Gives each test a scratch directory and runs programs inside it through the launcher. `run` is
 * `start` followed by a wait, and `render` is `run` with an output file whose bytes it returns.
 * The run counter keeps the files of successive runs apart. The rest are helpers for tests that
 * compare output, read stored settings or need another process to hold the settings lock.
 */
#include "host_fixture.h"

#include "addon/addon_loader.h"
#include "commands/setting_overrides.h"
#include "settings/settings_store.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

Started start_program(const std::string& program, const std::vector<std::string>& args,
    const std::map<std::string, std::string>& env, const std::filesystem::path& scratch, const Streams& streams)
{
    // The `true` lets the program inherit this process's environment, with `env` laid over it.
    return launch(Launch { program, args, env, true, scratch, streams });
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
    // Parameterized tests have slashes in their names, which would turn one directory into several
    // nested ones.
    std::replace(name.begin(), name.end(), '/', '_');
    fDir = std::filesystem::path(MOTESWARM_TEST_SCRATCH) / name;
    // A failed run leaves its directory behind, so old files are cleared before they can be taken
    // for new output.
    std::filesystem::remove_all(fDir);
    std::filesystem::create_directories(fDir);
}

void HostTest::TearDown()
{
    // After a failure the directory stays, with the output of each run in it for inspection.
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
    // Set first, so that a test can still replace it through `env`.
    std::map<std::string, std::string> all { { "XDG_CONFIG_HOME", (fDir / "config").string() } };
    for (const auto& [key, value] : env)
        all[key] = value;
    // Each start gets its own directory, so programs running at the same time do not overwrite
    // each other's stdout and stderr files.
    const std::filesystem::path scratch = fDir / ("run" + std::to_string(fRun++));
    std::filesystem::create_directories(scratch);
    return start_program(program, args, all, scratch, streams);
}

std::string HostTest::render(const std::vector<std::string>& args, const char* output, bool warnings)
{
    // Read before `start` raises the counter, so "out3" belongs to "run3".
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
    // For "dir/settings" this is "dir/.settings.lock". It has to be the file the writers lock, or
    // the holder would block nobody.
    const std::filesystem::path lock = settings.parent_path() / ("." + settings.filename().string() + ".lock");
    const int fd = open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    EXPECT_GE(fd, 0) << lock;
    // The child stops itself only once it has the lock, so its stopping is the signal that the
    // lock is held.
    fPid = fork();
    if (fPid == 0) {
        if (flock(fd, LOCK_EX) != 0)
            _exit(1);
        raise(SIGSTOP);
        _exit(0);
    }
    // An flock lock belongs to the open file description, which parent and child share. After this
    // close only the child keeps it open, so the lock goes when the child does.
    close(fd);
    int status = 0;
    // WUNTRACED makes waitpid return for a stopped child; without it this would wait for an exit
    // that does not come.
    EXPECT_EQ(waitpid(fPid, &status, WUNTRACED), fPid);
    EXPECT_TRUE(WIFSTOPPED(status)) << "the holder did not take the lock";
}

StoppedLockHolder::~StoppedLockHolder()
{
    // After a failed fork the pid is -1, and kill with -1 would signal every process this user may
    // signal.
    if (fPid <= 0)
        return;
    // SIGKILL ends even a stopped process, and the wait then reaps it.
    kill(fPid, SIGKILL);
    waitpid(fPid, nullptr, 0);
}
