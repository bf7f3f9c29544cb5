/*
 * Opens the settings window's output on the host's own Wayland client or on SDL, as
 * own_wayland_windows() says.
 */
#include "windows/window_system.h"

#include "sdl/config_sdl_window.h"
#include "wayland/wayland_config_window.h"

std::unique_ptr<ConfigOutput> open_config_output(ConfigWindow& window)
{
    if (own_wayland_windows())
        return std::make_unique<WaylandConfigWindow>(window);
    return std::make_unique<ConfigSdlWindow>(window);
}
