#pragma once

#include <SupportDefs.h>

#include "runner/access_choice.h"

// How run's window is opened, on whichever window system.
struct WindowOptions {
    int32 width;
    int32 height;
    bool fullscreen;            // over the whole display, ended by any input
    AccessChoice access;        // chosen once the window has its size
    bool present_whole = false; // every frame, not only what changed
    bool show_fps = false;
};
