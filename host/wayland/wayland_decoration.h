#pragma once

#include <memory>
#include <string>

#include <SupportDefs.h>

#include "wayland/wayland_handle.h"

struct libdecor;
struct libdecor_frame;
struct wl_display;
struct wl_registry;
struct wl_surface;
struct xdg_toplevel;
struct zxdg_decoration_manager_v1;
struct zxdg_toplevel_decoration_v1;

// A window's title bar, which moves and closes it. Where the compositor
// draws title bars (xdg-decoration: sway, kwin), it is asked to draw the
// window's; elsewhere (weston, mutter) the window draws its own through
// libdecor (ClientTitleBar).
class ServerTitleBar {
public:
    // Binds the compositor's decoration manager where it offers one.
    explicit ServerTitleBar(wl_display* display);
    ~ServerTitleBar();

    ServerTitleBar(const ServerTitleBar&) = delete;
    ServerTitleBar& operator=(const ServerTitleBar&) = delete;

    bool offered() const { return fManager != nullptr; }
    // Whether libdecor's plugin can draw a bar there: it draws the bar on
    // subsurfaces, and crashes where the compositor has none.
    bool client_bar_possible() const { return fSubsurfaces; }
    // Before the toplevel's first commit.
    void ask_for(xdg_toplevel* toplevel);

    // Registry listener.
    void set_manager(zxdg_decoration_manager_v1* manager) { fManager.reset(manager); }
    void note_subsurfaces() { fSubsurfaces = true; }

private:
    WaylandHandle<zxdg_decoration_manager_v1> fManager;
    WaylandHandle<zxdg_toplevel_decoration_v1> fDecoration;
    bool fSubsurfaces = false;
};

// A toplevel whose title bar and borders the client draws, through libdecor
// and its plugin (cairo's on Debian), which keep the xdg_surface and
// xdg_toplevel of `surface`: the configures it sends are acknowledged as
// they come, with the content size they give.
class ClientTitleBar {
public:
    struct Options {
        std::string title;
        std::string app_id;
        int32 width;
        int32 height;
        bool resizable;
    };

    // Throws std::runtime_error when libdecor cannot start.
    ClientTitleBar(wl_display* display, wl_surface* surface, const Options& options);
    ~ClientTitleBar();

    ClientTitleBar(const ClientTitleBar&) = delete;
    ClientTitleBar& operator=(const ClientTitleBar&) = delete;

    bool configured() const { return fConfigured; }
    void size(int32* width, int32* height) const;
    bool close_requested() const { return fCloseRequested; }

    struct Handlers;

private:
    void release();

    wl_surface* fSurface;
    int32 fAskedWidth;
    int32 fAskedHeight;
    bool fResizable;
    WaylandHandle<libdecor> fContext;
    WaylandHandle<libdecor_frame> fFrame;
    int32 fWidth = 0;
    int32 fHeight = 0;
    bool fConfigured = false;
    bool fCloseRequested = false;
};
