#pragma once

#include <cstdint>

#include <SupportDefs.h>

#include "wayland/wayland_handle.h"

struct wl_compositor;
struct wl_cursor_theme;
struct wl_display;
struct wl_pointer;
struct wl_shm;
struct wl_surface;

// The pointer's image over a window of the host's: the default arrow of the
// desktop's cursor theme (XCURSOR_THEME and XCURSOR_SIZE, as every Wayland
// client reads them), through libwayland-cursor, at the scale of the window.
// Where no theme loads, the pointer is left as the compositor has it.
class WaylandCursor {
public:
    WaylandCursor(wl_display* display, wl_compositor* compositor);
    ~WaylandCursor();

    WaylandCursor(const WaylandCursor&) = delete;
    WaylandCursor& operator=(const WaylandCursor&) = delete;

    // On the pointer's entering a window (`serial` is the enter's), whose
    // output has the scale `scale`.
    void show(wl_pointer* pointer, uint32_t serial, int32 scale);

    // Registry listener.
    void set_shm(wl_shm* shm) { fShm.reset(shm); }

private:
    bool load(int32 scale);

    wl_display* fDisplay;
    WaylandHandle<wl_shm> fShm;
    WaylandHandle<wl_surface> fSurface;
    WaylandHandle<wl_cursor_theme> fTheme;
    int32 fThemeScale = 0;
    bool fFailed = false;
};
