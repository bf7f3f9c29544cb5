#pragma once

#include <optional>

#include "configure/config_output.h"
#include "displays/wayland_client.h"
#include "displays/wayland_toplevel.h"
#include "displays/window_display.h"

class BWindow;

// The Wayland window of the host's own client that shows a window of the
// kits (see ConfigOutput), drawn into wl_shm buffers with no GL.
class WaylandConfigWindow : public ConfigOutput {
public:
    // Throws std::runtime_error when no window can be opened.
    explicit WaylandConfigWindow(BWindow& window);

    emulation::Display& display() override { return fPixels->display(); }
    void handle_events() override;
    void present() override;

private:
    BWindow& fWindow;
    WaylandClient fClient;
    WaylandToplevel fToplevel;
    std::optional<WindowDisplay> fPixels;
    bool fQuitPosted = false;
};
