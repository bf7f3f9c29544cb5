// The options of `moteswarm settings`.
#include <CLI/CLI.hpp>

#include <memory>

#include "commands/command_line.h"
#include "commands/commands.h"
#include "commands/path_option.h"
#include "settings/accepted_values.h"

// The options write into the request while the command line is parsed, after this function has
// returned. The returned callback shares ownership of it, so those references stay valid until the
// command runs.
Command add_settings_command(CLI::App& program)
{
    auto r = std::make_shared<SettingsRequest>();
    CLI::App* settings = program.add_subcommand("settings", "Show, change or remove the stored settings");
    CLI::Option* set = settings
                           ->add_option("--set", r->sets,
                               "Store a setting, or nothing when the saver refuses it; repeatable")
                           ->type_name("KEY=VALUE")
                           ->allow_extra_args(false);
    settings->add_flag("--reset", r->reset, "Remove the stored settings: the saver's defaults apply")->excludes(set);
    settings->add_option("--settings", r->settings_file, "Use FILE instead of the stored settings")
        ->type_name("FILE")
        ->default_str("the add-on's file in the configuration directory")
        ->check(named_file());
    settings->add_option("--add-on", r->addon_path, "The add-on whose settings these are")
        ->type_name("PATH")
        ->default_str("Moteswarm, installed with the program")
        ->check(named_file());
    settings->footer("\n" + settings_table_text());
    return { settings, [r] { return run_settings(*r); } };
}
