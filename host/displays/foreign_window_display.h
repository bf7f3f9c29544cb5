#pragma once

#include <optional>

#include "displays/changed_tiles.h"
#include "displays/foreign_window.h"
#include "displays/x_window_watch.h"
#include "emulation/display.h"
#include "runner/saver_runner.h"

// The display a screen-saver hack drives: another program's X window, which
// may be resized or destroyed under it. Where the window's pixels are in a
// format of the module's and the saver may draw directly, the display's
// frame buffer is the window's own memory; otherwise the saver draws into a
// frame buffer of the host's, converted into the window when shown.
class ForeignWindowDisplay {
public:
    // `window` none: the root window. Throws as XWindowWatch and
    // ForeignWindow do.
    ForeignWindowDisplay(std::optional<unsigned long> window, FrameBufferAccess access);

    emulation::Display& display() { return fDisplay; }

    // Takes what happened to the window: false once it has gone. On a new
    // size the saver is told, through `runner`, before its pixels go and
    // after the new ones (black) are in place.
    bool follow(SaverRunner& runner);
    // Shows what changed since the last frame shown.
    void present();
    bool quit_asked() { return fWindow.quit_asked(); }

private:
    emulation::FrameBuffer pixels_for_window();

    XWindowWatch fWatch;
    ForeignWindow fWindow;
    FrameBufferAccess fAccess;
    bool fWrapped = false;
    emulation::Display fDisplay;
    ChangedTiles fChanged;
};
