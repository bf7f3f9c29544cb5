/*
 * Chooses between the host's own Wayland client and SDL by the environment, and opens the run's
 * window on the one chosen.
 */
#include "windows/window_system.h"

#include <cstdlib>

#include "sdl/sdl_window.h"
#include "wayland/wayland_run_window.h"

namespace {

// An empty variable counts as unset: SDL_VIDEODRIVER set to nothing does not turn the choice to
// SDL.
bool is_set(const char* value) { return value != nullptr && *value != '\0'; }

} // namespace

bool own_wayland_windows() { return !is_set(std::getenv("SDL_VIDEODRIVER")) && is_set(std::getenv("WAYLAND_DISPLAY")); }

std::unique_ptr<LiveOutput> open_run_window(const WindowOptions& options)
{
    if (own_wayland_windows())
        return std::make_unique<WaylandRunWindow>(options);
    return std::make_unique<SdlWindow>(options);
}
