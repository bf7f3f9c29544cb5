#pragma once

#include <memory>
#include <string>

#include <SupportDefs.h>

#include "wayland/wayland_decoration.h"
#include "wayland/wayland_handle.h"

class WaylandClient;
struct wl_array;
struct wl_output;
struct wl_surface;
struct xdg_surface;
struct xdg_toplevel;

// A desktop window of the host's own on Wayland (xdg_toplevel): its title
// and the program's app id, full screen or of the size asked, resizable or
// not. Each configure the compositor sends is acknowledged as it comes; the
// buffers committed after it take the size it gave. A window that is not
// full screen has a title bar: the compositor's where it draws them, else
// one of the window's own (ClientTitleBar).
class WaylandToplevel {
public:
    struct Options {
        std::string title;
        int32 width;
        int32 height;
        bool fullscreen = false;
        bool resizable = true;
        wl_output* output = nullptr; // where it goes full screen; null: where the compositor chooses
    };

    // Returns once the compositor has given the window its first size.
    // Throws DisplayLost when it hangs up first, std::runtime_error when it
    // gives none within a few seconds, and StopRequested when a stop signal
    // comes first.
    WaylandToplevel(WaylandClient& client, const Options& options);
    ~WaylandToplevel();

    WaylandToplevel(const WaylandToplevel&) = delete;
    WaylandToplevel& operator=(const WaylandToplevel&) = delete;

    wl_surface* surface() const { return fSurface.get(); }
    // The size the compositor gave, or the one asked where it left the size
    // to the window.
    void size(int32* width, int32* height) const;
    // The close button, or the desktop's command to close it.
    bool close_requested() const
    {
        return fCloseRequested || (fClientTitleBar != nullptr && fClientTitleBar->close_requested());
    }

    struct Handlers;

private:
    void release();
    void wait_for_first_configure();

    WaylandClient& fClient;
    int32 fAskedWidth;
    int32 fAskedHeight;
    WaylandHandle<wl_surface> fSurface;
    WaylandHandle<xdg_surface> fXdgSurface;
    WaylandHandle<xdg_toplevel> fToplevel;
    // From the toplevel's configure, applied by the surface's that follows.
    int32 fPendingWidth = 0;
    int32 fPendingHeight = 0;
    int32 fWidth = 0;
    int32 fHeight = 0;
    bool fConfigured = false;
    bool fCloseRequested = false;
    std::unique_ptr<ServerTitleBar> fServerTitleBar;
    std::unique_ptr<ClientTitleBar> fClientTitleBar;
};
