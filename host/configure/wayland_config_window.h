#pragma once

#include <optional>

#include "configure/config_output.h"
#include "displays/wayland_client.h"
#include "displays/wayland_toplevel.h"
#include "displays/window_display.h"

// The Wayland window of the host's own client that shows the settings
// window: of its size and title, not resizable, drawn into wl_shm buffers
// with no GL. Input goes to the settings window as its own messages; the
// close button asks it to quit.
class WaylandConfigWindow : public ConfigOutput {
public:
    // Throws std::runtime_error when no window can be opened.
    explicit WaylandConfigWindow(ConfigWindow& window);

    emulation::Display& display() override { return fPixels->display(); }
    void present() override;

private:
    void take_input() override;

    WaylandClient fClient;
    WaylandToplevel fToplevel;
    std::optional<WindowDisplay> fPixels;
    bool fQuitPosted = false;
};
