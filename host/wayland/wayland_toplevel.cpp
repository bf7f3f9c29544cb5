/*
 * Opens a desktop window through xdg-shell and keeps the size and the close request the compositor
 * sends for it. The constructor either gives the surface to a title bar drawn with libdecor, or
 * makes the xdg_surface and xdg_toplevel itself, commits once and waits for the first configure.
 * From then on the listeners write the fields as events are dispatched, and size() reads them, or
 * asks the client's title bar where there is one. The destructor and a failed constructor take
 * everything down through the same release().
 */
#include "wayland/wayland_toplevel.h"

#include <wayland-client.h>

#include <stdexcept>
#include <string>

#include "wayland/wayland_client.h"
#include "xdg-shell-client-protocol.h"

namespace {

// What desktops group the program's windows by.
constexpr const char* app_id = "moteswarm";

} // namespace

struct WaylandToplevel::Handlers {
    static WaylandToplevel& of(void* data) { return *static_cast<WaylandToplevel*>(data); }

    static void surface_configure(void* data, xdg_surface* surface, uint32_t serial)
    {
        WaylandToplevel& t = of(data);
        // Nothing is committed between this and the frame that follows the
        // handling of events, which takes the new size.
        xdg_surface_ack_configure(surface, serial);
        // A 0 leaves that side to the window, so the asked size stands in, each side by itself:
        // asked for 640 by 480 and given 0 by 600, the window becomes 640 by 600.
        t.fWidth = t.fPendingWidth > 0 ? t.fPendingWidth : t.fAskedWidth;
        t.fHeight = t.fPendingHeight > 0 ? t.fPendingHeight : t.fAskedHeight;
        t.fConfigured = true;
    }
    static void configure(void* data, xdg_toplevel*, int32_t width, int32_t height, wl_array*)
    {
        WaylandToplevel& t = of(data);
        t.fPendingWidth = width;
        t.fPendingHeight = height;
    }
    static void close(void* data, xdg_toplevel*) { of(data).fCloseRequested = true; }
    // Only sent to newer versions of the toplevel than ours.
    static void configure_bounds(void*, xdg_toplevel*, int32_t, int32_t) {}
    static void wm_capabilities(void*, xdg_toplevel*, wl_array*) {}

    static const xdg_surface_listener surface_listener;
    static const xdg_toplevel_listener toplevel_listener;
};

const xdg_surface_listener WaylandToplevel::Handlers::surface_listener { surface_configure };
const xdg_toplevel_listener WaylandToplevel::Handlers::toplevel_listener { configure, close, configure_bounds,
    wm_capabilities };

WaylandToplevel::WaylandToplevel(WaylandClient& client, const Options& options)
    : fClient(client), fAskedWidth(options.width), fAskedHeight(options.height)
{
    try {
        fSurface.reset(wl_compositor_create_surface(client.compositor()));
        if (!options.fullscreen)
            fServerTitleBar = std::make_unique<ServerTitleBar>(client.display());
        // Full screen leaves fServerTitleBar null and so takes the plain path below, with no title
        // bar object at all.
        if (fServerTitleBar != nullptr && !fServerTitleBar->offered() && fServerTitleBar->client_bar_possible()) {
            // libdecor keeps the shell's objects of the surface itself.
            fServerTitleBar.reset();
            fClientTitleBar = std::make_unique<ClientTitleBar>(client.display(), fSurface.get(),
                ClientTitleBar::Options { options.title, app_id, options.width, options.height, options.resizable });
            // The wait watches the bar's own state: no listener of Handlers is set on this path,
            // so fConfigured stays false and fWidth and fHeight stay 0.
            client.await_first_configure([this] { return fClientTitleBar->configured(); });
            return;
        }
        fXdgSurface.reset(xdg_wm_base_get_xdg_surface(client.shell(), fSurface.get()));
        // Each listener is set before any event is dispatched, since libwayland drops the events
        // of a proxy that has none.
        xdg_surface_add_listener(fXdgSurface.get(), &Handlers::surface_listener, this);
        fToplevel.reset(xdg_surface_get_toplevel(fXdgSurface.get()));
        xdg_toplevel_add_listener(fToplevel.get(), &Handlers::toplevel_listener, this);
        xdg_toplevel_set_title(fToplevel.get(), options.title.c_str());
        xdg_toplevel_set_app_id(fToplevel.get(), app_id);
        // A window of one size, which a tiling desktop floats.
        if (!options.resizable) {
            xdg_toplevel_set_min_size(fToplevel.get(), options.width, options.height);
            xdg_toplevel_set_max_size(fToplevel.get(), options.width, options.height);
        }
        if (options.fullscreen)
            xdg_toplevel_set_fullscreen(fToplevel.get(), options.output);
        if (fServerTitleBar != nullptr)
            fServerTitleBar->ask_for(fToplevel.get());
        // The first commit carries no buffer: it asks for the first configure.
        wl_surface_commit(fSurface.get());
        wait_for_first_configure();
    } catch (...) {
        // No destructor runs for an object whose constructor throws, so what was made so far is
        // given up here.
        release();
        throw;
    }
}

WaylandToplevel::~WaylandToplevel() { release(); }

void WaylandToplevel::wait_for_first_configure()
{
    fClient.await_first_configure([this] { return fConfigured; });
}

void WaylandToplevel::release()
{
    // The order is a rule: the title bars were given the toplevel or the surface, and xdg-shell
    // wants the toplevel destroyed before its xdg_surface, and that before the wl_surface.
    fClientTitleBar.reset();
    fServerTitleBar.reset();
    fToplevel.reset();
    fXdgSurface.reset();
    fSurface.reset();
    // The destroy requests wait in the connection's buffer until a flush; without one the window
    // could stay on the desktop until something else is sent.
    wl_display_flush(fClient.display());
}

void WaylandToplevel::size(int32* width, int32* height) const
{
    if (fClientTitleBar != nullptr) {
        fClientTitleBar->size(width, height);
        return;
    }
    *width = fWidth;
    *height = fHeight;
}
