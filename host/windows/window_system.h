#pragma once

#include <memory>

#include "configure/config_output.h"
#include "display/window_options.h"
#include "runner/live_run.h"

// Whether the host's own Wayland client shows the windows: WAYLAND_DISPLAY
// is set and SDL_VIDEODRIVER is not. SDL shows them otherwise, on X where
// only DISPLAY is set, or on the driver SDL_VIDEODRIVER names (its wayland
// driver among them, which brings GL in).
bool own_wayland_windows();

// Run's window, on the window system chosen so.
std::unique_ptr<LiveOutput> open_run_window(const WindowOptions& options);

// The settings window's output, on the window system chosen so. Throws
// std::runtime_error when no window opens.
std::unique_ptr<ConfigOutput> open_config_output(ConfigWindow& window);
