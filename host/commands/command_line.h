#pragma once

#include <functional>

namespace CLI {
class App;
}

// A command of the program: its options, added to the parser, and what runs
// once they are parsed. run returns the exit status; bad input throws
// InputError.
struct Command {
    CLI::App* app;
    std::function<int()> run;
};

Command add_configure_command(CLI::App& program);
Command add_render_command(CLI::App& program);
Command add_run_command(CLI::App& program);
Command add_settings_command(CLI::App& program);
