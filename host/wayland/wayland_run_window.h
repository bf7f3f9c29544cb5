#pragma once

#include <optional>

#include "display/fps_overlay.h"
#include "display/quit_input.h"
#include "display/window_display.h"
#include "display/window_options.h"
#include "runner/live_run.h"
#include "wayland/wayland_client.h"
#include "wayland/wayland_outputs.h"
#include "wayland/wayland_scale.h"
#include "wayland/wayland_toplevel.h"
#include "wayland/wlr_layer_shell.h"

// The run command's window on Wayland through the host's own client: of the
// size asked for and resizable, or full screen. Its pixels are wl_shm
// buffers of the host's, which the saver draws into directly where it may,
// in the device pixels of the output it is on. Full screen on one named
// output, it lies on that output's overlay layer where the compositor has a
// layer shell, else it is a toplevel full screen there; the output's going
// ends the run with ScreenGone.
class WaylandRunWindow : public LiveOutput {
public:
    // Throws std::runtime_error when no window can be opened.
    explicit WaylandRunWindow(const WindowOptions& options);

    emulation::Display& display() override { return fPixels->display(); }
    bool handle_events(SaverRunner& runner) override;
    void present() override;
    std::optional<FrameBufferAccess> chosen_access() const override { return fPixels->access(); }

private:
    void open_on_screen(const WindowOptions& options);
    // The surface's size in the compositor's units.
    void units(int32* width, int32* height) const;

    WaylandClient fClient;
    WaylandScale fScale { fClient.display() };
    std::string fScreen;
    std::optional<WaylandOutputs> fOutputs;
    std::optional<WaylandToplevel> fToplevel;
    std::optional<WaylandLayerSurface> fLayer;
    std::optional<WindowDisplay> fPixels;
    QuitInput fQuit;
    SteadyClock fClock;
    std::optional<FpsOverlay> fFps;
};
