#pragma once

#include <functional>
#include <string>
#include <vector>

namespace CLI {
class App;
}

// A command of the program: its options, added to the parser, and what runs
// once they are parsed. run returns the exit status; bad input throws
// InputError.
struct Command {
    CLI::App* app;
    std::function<int()> run;
    // Whether the command line asks for this command; empty: when its
    // subcommand was given.
    std::function<bool()> chosen = {};
};

// Where run and configure open their window, for their --help.
inline constexpr const char* window_system_help
    = "\nThe window is a native Wayland window of the program's own, with no GL, when\n"
      "WAYLAND_DISPLAY is set, and an X window when only DISPLAY is.\n"
      "SDL_VIDEODRIVER chooses SDL's driver instead: x11 (through XWayland, say), or\n"
      "wayland for SDL's own Wayland window, which loads GL.";

Command add_configure_command(CLI::App& program);
Command add_render_command(CLI::App& program);
Command add_run_command(CLI::App& program);
Command add_settings_command(CLI::App& program);
// The screen-saver hack: options of the program itself, with no command word.
Command add_hack_command(CLI::App& program);

// The arguments with the program's own options in their single-dash form
// (-root, -num-sparks 100, as X programs take them and screen-saver
// configurations write them) made double-dash.
std::vector<std::string> with_double_dashes(const CLI::App& program, int argc, char** argv);
