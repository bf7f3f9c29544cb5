/*
 * Picks the backend for the settings window: the host's own Wayland window where
 * own_wayland_windows() says so, otherwise SDL.
 */
#include "configure/config_output.h"

#include "configure/config_sdl_window.h"
#include "configure/wayland_config_window.h"
#include "displays/window_system.h"

std::unique_ptr<ConfigOutput> open_config_output(ConfigWindow& window)
{
    if (own_wayland_windows())
        return std::make_unique<WaylandConfigWindow>(window);
    return std::make_unique<ConfigSdlWindow>(window);
}
