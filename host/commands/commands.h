#pragma once

#include <optional>
#include <string>
#include <vector>

#include "display/screen_layout.h"
#include "display/window_options.h"
#include "runner/saver_runner.h"

// What the command line asked for, checked for form by the parser. Each
// command returns the exit status; bad input throws InputError.

struct RenderRequest {
    ScreenLayout screen;
    int32 frames;
    std::optional<unsigned> seed;
    FrameBufferAccess access;
    int32 move_every;
    std::vector<std::string> sets;
    std::string settings_file; // empty: the stored settings
    std::string addon_path;    // empty: the default add-on
    std::string png;
    std::string raw;
    std::string animation;
    bool quiet = false;   // no progress display
    bool verbose = false; // a summary line when there is no terminal
};

// The size of the run command's window, and of the hack's --window.
inline constexpr int32 default_window_width = 1024;
inline constexpr int32 default_window_height = 768;

struct RunRequest {
    int32 width;
    int32 height;
    bool fullscreen;
    std::optional<int32> frames; // none: until the window is closed
    std::optional<unsigned> seed;
    std::optional<FrameBufferAccess> access; // none: the cheaper for the window
    bool present_whole;
    bool show_fps;
    std::optional<int64_t> delay_usecs; // none: the saver's tick
    std::vector<std::string> sets;
    std::string settings_file;                             // empty: the stored settings
    std::string addon_path;                                // empty: the default add-on
    std::optional<WindowPosition> position = std::nullopt; // none: where the window system puts it
    std::string screen = {}; // full screen on this one screen alone; empty: on every screen
};

struct ConfigureRequest {
    std::string settings_file; // empty: the stored settings
    std::string addon_path;    // empty: the default add-on
};

struct SettingsRequest {
    std::vector<std::string> sets;
    bool reset = false;
    std::string settings_file;
    std::string addon_path;
};

int run_render(const RenderRequest& request);
int run_settings(const SettingsRequest& request);
int run_window(const RunRequest& request);
int run_configure(const ConfigureRequest& request);
