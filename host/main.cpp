// moteswarm: runs the Moteswarm screen-saver add-on on Linux. This file sets
// up the command line and hands over to a command.
#include <CLI/CLI.hpp>

#include <exception>
#include <new>
#include <string>
#include <vector>

#include "cli/diagnostics.h"
#include "cli/help_format.h"
#include "cli/input_error.h"
#include "commands/command_line.h"
#include "moteswarm_version.h"
#include "parts/part.h"
#include "recorded_part_digests.h"

namespace {

constexpr int exit_failure = 1;
constexpr int exit_bad_input = 2;

} // namespace

namespace {

int run_program(int argc, char** argv)
{
    record_part_digests({ { "window", built_window_digest }, { "encoders", built_encoders_digest } });
    CLI::App app("Runs the Moteswarm screen saver, a swarm of sparks, on Linux.", "moteswarm");
    use_help_format(app);
    app.set_version_flag("--version", std::string("moteswarm ") + moteswarm_version, "Show the version and exit");
    // Commands are checked after parsing, so that a mistyped one is named.
    app.require_subcommand(0, 1);
    app.failure_message([](const CLI::App* failed, const CLI::Error& e) {
        std::string what = e.what();
        // The parser lists what it did not expect last first.
        if (dynamic_cast<const CLI::ExtrasError*>(&e) != nullptr) {
            const std::vector<std::string> extras = failed->remaining(true);
            what = extras.size() > 1 ? "The following arguments were not expected:"
                                     : "The following argument was not expected:";
            for (const std::string& a : extras)
                what += " " + shown(a);
        }
        return "moteswarm: error: " + shown(what) + "\nRun with --help for more information.\n";
    });
    // The hack comes first: it refuses a command word given with its options.
    const std::vector<Command> commands = {
        add_hack_command(app),
        add_configure_command(app),
        add_render_command(app),
        add_run_command(app),
        add_settings_command(app),
    };

    std::vector<std::string> args = with_double_dashes(app, argc, argv);
    std::vector<char*> arg_pointers;
    for (std::string& a : args)
        arg_pointers.push_back(a.data());

    try {
        app.parse(int(arg_pointers.size()), arg_pointers.data());
    } catch (const CLI::ParseError& e) {
        return app.exit(e) == 0 ? 0 : exit_bad_input;
    }

    for (const Command& command : commands) {
        if (command.chosen ? command.chosen() : bool(*command.app))
            return command.run();
    }
    report_error("give a command: configure, render, run or settings; or --root or --window-id ID\n"
                 "Run with --help for more information.");
    return exit_bad_input;
}

} // namespace

// Whatever fails, setting up the commands included, ends with a message.
int main(int argc, char** argv)
{
    try {
        return run_program(argc, argv);
    } catch (const InputError& e) {
        report_error(e.what());
        return exit_bad_input;
    } catch (const std::bad_alloc&) {
        report_error("out of memory");
        return exit_failure;
    } catch (const std::exception& e) {
        report_error(e.what());
        return exit_failure;
    }
}
