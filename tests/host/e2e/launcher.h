#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "file_text.h"

// Starts the programs the tests run, and the servers they run them on, in
// one way: an environment built from this one's or from nothing, standard
// input from /dev/null, the output streams in files unless told otherwise,
// and a wait that does not hang a test when the program does.

struct Outcome {
    int status = -1; // the exit status, or -1 when the program did not exit
    int signal = 0;  // the signal that ended it, if one did
    std::string out;
    std::string err;
};

// Where a started program's streams go: by default the files "stdout" and
// "stderr" in its scratch directory, whose text the Outcome holds.
struct Streams {
    std::string out_path; // another file or device
    int out_fd = -1;      // an open descriptor, such as a pipe
    bool out_closed = false;
    std::string directory;   // the working directory, when not the test's own
    bool err_to_out = false; // standard error joins standard output, as in a log
    bool err_discarded = false;
    int pass_fd = -1; // given to the program as descriptor `pass_as`, which
    int pass_as = -1; // the program is told of on its command line
};

// As a value in a start's `env`: the variable is left out of the program's
// environment altogether.
inline const std::string unset_variable = "\x01unset";

struct Launch {
    std::string program; // a path, or a name looked up in PATH
    std::vector<std::string> args;
    std::map<std::string, std::string> env; // adds to the environment or replaces
    bool inherit_environment = true;        // false: `env` is all the program sees
    std::filesystem::path scratch;          // where the default stream files go
    Streams streams;
};

struct Started {
    pid_t pid = -1; // -1 when the program could not be started
    std::filesystem::path scratch;
};

Started launch(const Launch& launch);

// Well beyond the slowest end-to-end run under a sanitizer, yet short of
// ctest's own timeout: a program still running then is killed, and its
// Outcome says so, rather than the whole executable being cut off.
inline constexpr std::chrono::milliseconds default_wait_bound = std::chrono::minutes(5);

Outcome wait_program(const Started& started, std::chrono::milliseconds bound = default_wait_bound);
// The Outcome if the program ends within `limit`; otherwise it is left
// running and there is none.
std::optional<Outcome> wait_within(const Started& started, std::chrono::milliseconds limit);
