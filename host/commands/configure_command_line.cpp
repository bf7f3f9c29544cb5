// The options of `moteswarm configure`.
#include <CLI/CLI.hpp>

#include <memory>

#include "commands/command_line.h"
#include "commands/commands.h"

Command add_configure_command(CLI::App& program)
{
    auto r = std::make_shared<ConfigureRequest>();
    CLI::App* configure = program.add_subcommand("configure",
        "Open the settings panel beside a live preview; closing stores the settings");
    configure->add_option("--settings", r->settings_file, "Read and store the settings in FILE instead of the stored ones")
        ->type_name("FILE");
    configure->add_option("--add-on", r->addon_path, "The add-on whose settings these are")->type_name("PATH");
    return { configure, [r] { return run_configure(*r); } };
}
