#pragma once

#include <gtest/gtest.h>

#include "launcher.h"

#include <sys/types.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

// Runs `program` with `args`; `env` adds to the environment or replaces.
Outcome run_program(const std::string& program, const std::vector<std::string>& args,
    const std::map<std::string, std::string>& env, const std::filesystem::path& scratch);
Started start_program(const std::string& program, const std::vector<std::string>& args,
    const std::map<std::string, std::string>& env, const std::filesystem::path& scratch, const Streams& streams);

// Runs the built moteswarm, as a person would, in a scratch directory that is
// also its XDG_CONFIG_HOME, so that no test touches the real settings.

class HostTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    Outcome run(const std::vector<std::string>& args, const std::map<std::string, std::string>& env = {},
        const std::string& program = MOTESWARM_PROGRAM);
    // Starts without waiting; wait_program() gives the outcome.
    Started start(const std::vector<std::string>& args, const std::map<std::string, std::string>& env = {},
        const Streams& streams = {}, const std::string& program = MOTESWARM_PROGRAM);
    // Runs and expects success, with nothing said unless `warnings`; returns
    // the output file's bytes.
    std::string render(const std::vector<std::string>& args, const char* output = "--raw", bool warnings = false);

    std::filesystem::path path(const std::string& name) const { return fDir / name; }
    std::filesystem::path config_dir() const { return fDir / "config" / "moteswarm"; }

private:
    std::filesystem::path fDir;
    int fRun = 0;
};

// Screens from 205 x 154 up draw direct blocks of one pixel or more; by 60
// frames the sparks have entered the field.
inline const std::vector<std::string> small_screen { "--size", "256x160", "--frames", "60" };

std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b);

size_t nonzero_bytes(const std::string& bytes);

// A process that takes the writers' lock on `settings` and is then stopped,
// as by kill -STOP: it holds the lock until this goes, which kills it.
class StoppedLockHolder {
public:
    explicit StoppedLockHolder(const std::filesystem::path& settings);
    ~StoppedLockHolder();
    StoppedLockHolder(const StoppedLockHolder&) = delete;
    StoppedLockHolder& operator=(const StoppedLockHolder&) = delete;

    pid_t pid() const { return fPid; }

private:
    pid_t fPid = -1;
};

struct StoredSettings;
// The settings stored in `file` for the Moteswarm add-on, typed as its saver
// saves them.
StoredSettings stored_moteswarm_settings(const std::filesystem::path& file);
