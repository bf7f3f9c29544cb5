#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "commands/setting_overrides.h"
#include "display/window_options.h"
#include "runner/saver_runner.h"

// What `moteswarm --root` or `moteswarm --window-id ID` asked for.
struct HackRequest {
    // The window to draw on; none: --root, that is $XSCREENSAVER_WINDOW or,
    // when it is not set, the root window.
    std::optional<unsigned long> window_id;
    bool own_window = false; // --window: a window of the program's own
    // --geometry, for --window: its size (0: the default) and place.
    int32 width = 0;
    int32 height = 0;
    std::optional<WindowPosition> position;
    std::string display; // --display: the X display, empty: $DISPLAY
    bool show_fps = false;
    std::optional<int64_t> delay_usecs; // none: the saver's tick
    std::vector<SettingOverride> overrides;
    std::optional<unsigned> seed;
    int32 frames = 0;                        // 0: until the window goes or a signal ends the run
    std::optional<FrameBufferAccess> access; // none: the cheaper for the window
    std::string settings_file;               // empty: the stored settings
    std::string addon_path;                  // empty: the default add-on
};

int run_hack(const HackRequest& request);
