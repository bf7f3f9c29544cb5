#pragma once

// The screen a bench scene draws on. The speed script builds this bench
// against the commit the speed work started from too, whose kits stand-in
// had one software screen where it now has a display over a frame buffer:
// this is the one place that tells them apart.
#if __has_include("emulation/display.h")

#include "emulation/display.h"

struct SceneScreen {
    emulation::Display display;

    SceneScreen(int32 width, int32 height, color_space format) : display(width, height, format) {}
    void attach(BView* view) { emulation::attach(view, &display); }
    void detach(BView* view) { emulation::attach(view, nullptr); }
    const emulation::FrameBuffer& pixels() const { return display.Pixels(); }
};

#else

#include "emulation/soft_screen.h"

struct SceneScreen {
    emulation::SoftScreen screen;

    SceneScreen(int32 width, int32 height, color_space format) : screen(width, height, format) {}
    void attach(BView* view) { emulation::attach(view, &screen); }
    void detach(BView* view) { emulation::attach(view, nullptr); }
    const emulation::SoftScreen& pixels() const { return screen; }
};

#endif
