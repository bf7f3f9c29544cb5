#pragma once

#include <string>

#include <SupportDefs.h>

#include <optional>

#include "runner/access_choice.h"

// Where a window goes on the screen, as X's geometry strings say it: its
// left and top edges from the screen's, or its right and bottom edges from
// the screen's right and bottom.
struct WindowPosition {
    int32 x = 0;
    int32 y = 0;
    bool from_right = false;
    bool from_bottom = false;
};

// How run's window is opened, on whichever window system.
struct WindowOptions {
    int32 width;
    int32 height;
    bool fullscreen;            // over the whole display, ended by any input
    AccessChoice access;        // chosen once the window has its size
    bool present_whole = false; // every frame, not only what changed
    bool show_fps = false;
    // None: where the window system puts it. Wayland's desktops place
    // windows themselves.
    std::optional<WindowPosition> position = std::nullopt;
    // The one screen it covers in full screen, by the window system's name for
    // it; empty: the one the window system chooses.
    std::string screen = {};
};

// The screen a full-screen window was to cover went away: the run ends, its
// saver stopped, and the other screens' runs go on.
struct ScreenGone {};
