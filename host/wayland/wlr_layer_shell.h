#pragma once

#include <cstdint>

#include <SupportDefs.h>

#include "wayland/wayland_handle.h"

struct wl_interface;
struct wl_output;
struct wl_proxy;
struct wl_surface;
class WaylandClient;

// wlroots' layer shell, which puts a surface over everything on one output:
// no Debian package ships its XML, so its two interfaces are written out
// here as wayland-scanner would make them.
extern const wl_interface zwlr_layer_shell_v1_interface;
extern const wl_interface zwlr_layer_surface_v1_interface;
// What the listeners below are written for.
constexpr uint32_t layer_shell_version = 1;

// A surface of the host's own on the overlay layer of one output, over its
// panels and windows, that takes the keyboard for itself while it lives: a
// screen saver's. The compositor gives it the output's size.
class WaylandLayerSurface {
public:
    // Returns once the compositor has given the surface its size. Throws
    // std::runtime_error when it hangs up first.
    WaylandLayerSurface(WaylandClient& client, wl_proxy* layer_shell, wl_output* output);
    ~WaylandLayerSurface();

    WaylandLayerSurface(const WaylandLayerSurface&) = delete;
    WaylandLayerSurface& operator=(const WaylandLayerSurface&) = delete;

    wl_surface* surface() const { return fSurface.get(); }
    void size(int32* width, int32* height) const;
    // The output went, or the compositor took the surface away.
    bool closed() const { return fClosed; }

    struct Handlers;

private:
    void release();

    WaylandClient& fClient;
    WaylandHandle<wl_surface> fSurface;
    WaylandHandle<wl_proxy> fLayerSurface;
    int32 fWidth = 0;
    int32 fHeight = 0;
    bool fConfigured = false;
    bool fClosed = false;
};
