#pragma once

#include <optional>

#include "configure/config_output.h"
#include "display/window_display.h"
#include "wayland/wayland_client.h"
#include "wayland/wayland_scale.h"
#include "wayland/wayland_toplevel.h"

// The Wayland window of the host's own client that shows the settings
// window: of its title, not resizable, drawn into wl_shm buffers with no
// GL. It fits the output it opens on: where the output's units cannot hold
// the settings window's pixels, they go one to a device pixel, or smaller
// still. Input goes to the settings window as its own messages; the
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
    WaylandScale fScale { fClient.display() };
    // The settings window's pixels, and the window's size on the desktop.
    int32 fWidth;
    int32 fHeight;
    int32 fFittedWidth;
    int32 fFittedHeight;
    WaylandToplevel fToplevel;
    std::optional<WindowDisplay> fPixels;
    bool fQuitPosted = false;
};
