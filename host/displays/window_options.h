#pragma once

#include <string>

#include <SupportDefs.h>

#include "runner/saver_runner.h"

// How run's window is opened, on whichever window system.
struct WindowOptions {
    int32 width;
    int32 height;
    bool fullscreen; // over the whole display, ended by any input
    FrameBufferAccess access;
    bool present_whole = false; // every frame, not only what changed
    bool show_fps = false;
    // The one screen it covers in full screen, by the window system's name for
    // it; empty: the one the window system chooses.
    std::string screen = {};
};

// The screen a full-screen window was to cover went away: the run ends, its
// saver stopped, and the other screens' runs go on.
struct ScreenGone {};
