// The options of `moteswarm configure`.
#include <CLI/CLI.hpp>

#include <memory>

#include "commands/command_line.h"
#include "commands/commands.h"
#include "commands/path_option.h"
#include "parts/window_part.h"

// The parser writes into the request after this function has returned. The returned lambda shares
// ownership of it, which keeps the bound strings alive until the command runs.
Command add_configure_command(CLI::App& program)
{
    auto r = std::make_shared<ConfigureRequest>();
    CLI::App* configure = program.add_subcommand("configure",
        "Choose the settings in the saver's own panel, beside a live preview");
    // default_str only words the help: without the option the string stays empty, and
    // run_configure then derives the path from the add-on's.
    configure->add_option("--settings", r->settings_file, "Read the settings from FILE and store them there")
        ->type_name("FILE")
        ->default_str("the add-on's file in the configuration directory")
        ->check(named_file());
    configure->add_option("--add-on", r->addon_path, "The add-on whose panel to show")
        ->type_name("PATH")
        ->default_str("Moteswarm, installed with the program")
        ->check(named_file());
    configure->footer(window_system_help);
    return { configure, [r] { return window_part().configure(*r); } };
}
