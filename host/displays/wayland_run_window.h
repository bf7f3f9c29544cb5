#pragma once

#include <optional>

#include "displays/fps_overlay.h"
#include "displays/quit_input.h"
#include "displays/wayland_client.h"
#include "displays/wayland_toplevel.h"
#include "displays/window_display.h"
#include "displays/window_options.h"
#include "runner/live_run.h"

// The run command's window on Wayland through the host's own client: of the
// size asked for and resizable, or full screen. Its pixels are wl_shm
// buffers of the host's, which the saver draws into directly where it may.
class WaylandRunWindow : public LiveOutput {
public:
    // Throws std::runtime_error when no window can be opened.
    explicit WaylandRunWindow(const WindowOptions& options);

    emulation::Display& display() override { return fPixels->display(); }
    bool handle_events(SaverRunner& runner) override;
    void present() override;
    std::optional<FrameBufferAccess> chosen_access() const override { return fPixels->access(); }

private:
    WaylandClient fClient;
    WaylandToplevel fToplevel;
    std::optional<WindowDisplay> fPixels;
    QuitInput fQuit;
    SteadyClock fClock;
    std::optional<FpsOverlay> fFps;
};
