// The options of `moteswarm run`.
#include <CLI/CLI.hpp>

#include <climits>
#include <memory>

#include "cli/screen_options.h"
#include "cli/stop_signals.h"
#include "commands/command_line.h"
#include "commands/commands.h"
#include "commands/path_option.h"
#include "parts/window_part.h"
#include "runner/access_choice.h"

namespace {

// Frames and seeds are parsed into plain numbers here and copied to the request only if their
// option was given, so that "not given" stays distinct from any number.
struct RunOptions {
    RunRequest request {};
    std::string size = std::to_string(default_window_width) + "x" + std::to_string(default_window_height);
    int32 frames = 0;
    unsigned seed = 0;
    unsigned screen_seed = 0;
    bool direct = false;
    bool no_direct = false;
    CLI::Option* frames_option = nullptr;
    CLI::Option* seed_option = nullptr;
    CLI::Option* screen_seed_option = nullptr;
};

void add_options(CLI::App* run, RunOptions& o)
{
    RunRequest& r = o.request;
    // Sets the heading for the options that follow, until the next such call changes it.
    run->option_defaults()->group("Window");
    add_size_option(*run, o.size, "Window size in pixels");
    run->add_flag("--fullscreen", r.fullscreen,
        "Cover every screen of the display; any key, click or move on any of them ends the run");
    add_way_options(*run, o.direct, o.no_direct);
    run->add_flag("--fps", r.show_fps, "Show frames a second and the CPU load in a corner of the window");
    run->add_flag("--present-all", r.present_whole,
        "Send the whole window to the display server every frame, not only what changed; to compare their cost");
    run->option_defaults()->group("Run");
    // No default number exists: leaving the option out means no limit, which the help states in
    // words. The range starts at 1, so 0 cannot be typed to mean the same.
    o.frames_option = run->add_option("--frames", o.frames, "Stop after N frames")
                          ->type_name("N")
                          ->default_str("run until closed")
                          ->check(CLI::Range(1, INT32_MAX));
    o.seed_option = run->add_option("--seed", o.seed,
                           "Seed the random generator, for a repeatable run; full screen, screen i draws seed N+i")
                        ->type_name("N")
                        ->default_str("from the clock");
    // Takes one value for each --set, so a word after it is not swallowed as a further setting.
    run->add_option("--set", r.sets, "Change a setting for this run only; repeatable")
        ->type_name("KEY=VALUE")
        ->allow_extra_args(false);
    run->add_option("--settings", r.settings_file, "Read the settings from FILE; /dev/null gives the defaults")
        ->type_name("FILE")
        ->default_str("the stored settings")
        ->check(named_file())
        ->check(CLI::ExistingFile);
    run->add_option("--add-on", r.addon_path, "Load another screen-saver add-on")
        ->type_name("PATH")
        ->default_str("Moteswarm, installed with the program")
        ->check(named_file());
    // A full-screen run gives each screen a process of its own with these.
    run->add_option("--screen", r.screen)->group("");
    // The empty group hides the option from the help while the parser still accepts it.
    o.screen_seed_option = run->add_option("--screen-seed", o.screen_seed)->group("");
}

RunRequest finish(const RunOptions& o)
{
    RunRequest r = o.request;
    // Also applies when --size was not given, since the text starts as the default window size.
    parse_size(o.size, &r.width, &r.height);
    if (*o.frames_option)
        r.frames = o.frames;
    if (*o.seed_option)
        r.seed = o.seed;
    // Placed after the user's seed so that it wins: with "--seed 5 --screen-seed 7" the run uses
    // 7. A screen's process can therefore be given the original options with its own seed added.
    if (*o.screen_seed_option)
        r.seed = o.screen_seed;
    // Both flags go through the helper that the hack's command line uses, so the same choice means
    // the same in either mode.
    r.access = chosen_way(o.direct, o.no_direct);
    return r;
}

} // namespace

Command add_run_command(CLI::App& program)
{
    // Shared because the returned function runs after this one has ended, and the parser writes
    // into the object in between.
    auto options = std::make_shared<RunOptions>();
    CLI::App* run = program.add_subcommand("run", "Run the saver in a window, at its own pace, until it is closed");
    add_options(run, *options);
    run->footer(std::string("\n") + access_rule_text() + "\n" + window_system_help);
    // The request is built when the command is executed, at which point every option has its final
    // value.
    return { run, [options] { return window_part().run(finish(*options)); } };
}
