#pragma once

#include <memory>

struct libdecor;
struct libdecor_frame;
struct wl_callback;
struct wl_compositor;
struct wl_cursor_theme;
struct wl_display;
struct wl_event_queue;
struct wl_keyboard;
struct wl_pointer;
struct wl_proxy;
struct wl_registry;
struct wl_seat;
struct wl_shm;
struct wl_surface;
struct wp_fractional_scale_manager_v1;
struct wp_fractional_scale_v1;
struct wp_viewport;
struct wp_viewporter;
struct xdg_surface;
struct xdg_toplevel;
struct xdg_wm_base;
struct xkb_context;
struct xkb_keymap;
struct xkb_state;
struct zxdg_decoration_manager_v1;
struct zxdg_toplevel_decoration_v1;

// How each object the host's Wayland client holds goes: the protocol's
// destroy request, or the library's unref (a display disconnects). One
// overload a type, defined beside the protocols' code (wayland_protocols.cpp),
// so that a header needs no generated protocol header to hold a handle.
struct WaylandDestroy {
    void operator()(libdecor* object) const;
    void operator()(libdecor_frame* object) const;
    void operator()(wl_callback* object) const;
    void operator()(wl_compositor* object) const;
    void operator()(wl_cursor_theme* object) const;
    void operator()(wl_display* object) const;
    void operator()(wl_event_queue* object) const;
    void operator()(wl_keyboard* object) const;
    void operator()(wl_pointer* object) const;
    void operator()(wl_proxy* object) const;
    void operator()(wl_registry* object) const;
    void operator()(wl_seat* object) const;
    void operator()(wl_shm* object) const;
    void operator()(wl_surface* object) const;
    void operator()(wp_fractional_scale_manager_v1* object) const;
    void operator()(wp_fractional_scale_v1* object) const;
    void operator()(wp_viewport* object) const;
    void operator()(wp_viewporter* object) const;
    void operator()(xdg_surface* object) const;
    void operator()(xdg_toplevel* object) const;
    void operator()(xdg_wm_base* object) const;
    void operator()(xkb_context* object) const;
    void operator()(xkb_keymap* object) const;
    void operator()(xkb_state* object) const;
    void operator()(zxdg_decoration_manager_v1* object) const;
    void operator()(zxdg_toplevel_decoration_v1* object) const;
};

// The one owner of a Wayland object: it goes when the handle is reset or
// goes itself. Members go in the reverse of their order, so a class lists
// what others are made from first.
template <typename T> using WaylandHandle = std::unique_ptr<T, WaylandDestroy>;

// A proxy wrapper (wl_proxy_create_wrapper): it goes without a request, as
// the object it wraps stays.
struct WaylandWrapperDestroy {
    void operator()(void* wrapper) const;
};

template <typename T> using WaylandWrapper = std::unique_ptr<T, WaylandWrapperDestroy>;
