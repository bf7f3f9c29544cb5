#pragma once

#include <memory>

#include "emulation/display.h"

class BWindow;

// Where configure shows the kits' window: an SDL window, or on Wayland one
// of the host's own client. Of the kits' window's size and title, not
// resizable; input goes to the kits' window as its own messages, and the
// close button asks it to quit.
class ConfigOutput {
public:
    virtual ~ConfigOutput() = default;

    virtual emulation::Display& display() = 0;
    // Posts what came in to the kits' window.
    virtual void handle_events() = 0;
    // Puts on screen what changed since the last call.
    virtual void present() = 0;
};

// The window for `window` on the window system the host uses (see
// own_wayland_windows). Throws std::runtime_error when none can be opened.
std::unique_ptr<ConfigOutput> open_config_output(BWindow& window);
