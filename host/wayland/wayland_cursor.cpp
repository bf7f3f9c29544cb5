/*
 * Puts the desktop theme's arrow on a surface and makes that surface the pointer's image. The
 * constructor finds wl_shm through a short-lived registry and makes the surface; show() then loads
 * the theme for the window's scale, attaches the arrow's first image and hands the surface to the
 * pointer. The theme is kept between calls and loaded again when the scale changes. Once no arrow
 * can be had, fFailed turns later calls into no-ops.
 */
#include "wayland/wayland_cursor.h"

#include <wayland-client.h>
#include <wayland-cursor.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// The size most desktops default to, in the compositor's units.
constexpr int default_cursor_size = 24;
// The arrow's names in the X cursor themes, the freedesktop one first.
constexpr const char* arrow_names[] = { "default", "left_ptr" };

void registry_global(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t)
{
    if (std::strcmp(interface, wl_shm_interface.name) == 0)
        static_cast<WaylandCursor*>(data)->set_shm(
            static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1)));
}

void registry_global_remove(void*, wl_registry*, uint32_t) {}

const wl_registry_listener registry_listener { registry_global, registry_global_remove };

int cursor_size()
{
    // atoi() gives 0 for text that is no number, so an unset, unreadable, zero or negative size
    // ends at the default.
    const char* size = std::getenv("XCURSOR_SIZE");
    const int asked = size != nullptr ? std::atoi(size) : 0;
    return asked > 0 ? asked : default_cursor_size;
}

} // namespace

WaylandCursor::WaylandCursor(wl_display* display, wl_compositor* compositor) : fDisplay(display)
{
    wl_registry* registry = wl_display_get_registry(fDisplay);
    wl_registry_add_listener(registry, &registry_listener, this);
    // A compositor that hung up is the window's to report.
    wl_display_roundtrip(fDisplay);
    // The roundtrip has delivered the globals by now, so set_shm() has run if there is a wl_shm.
    // Without one no surface is made, and show() returns at once.
    wl_registry_destroy(registry);
    if (fShm != nullptr)
        fSurface.reset(wl_compositor_create_surface(compositor));
}

WaylandCursor::~WaylandCursor()
{
    // The theme's buffers were made through fShm, so it goes first.
    fTheme.reset();
    fSurface.reset();
    fShm.reset();
}

bool WaylandCursor::load(int32 scale)
{
    if (fTheme != nullptr && fThemeScale == scale)
        return true;
    fTheme.reset();
    fThemeScale = scale;
    // The theme is asked for in device pixels: size 24 at scale 2 loads images of 48. A null name
    // gives the library's default theme.
    fTheme.reset(wl_cursor_theme_load(std::getenv("XCURSOR_THEME"), cursor_size() * scale, fShm.get()));
    return fTheme != nullptr;
}

void WaylandCursor::show(wl_pointer* pointer, uint32_t serial, int32 scale)
{
    if (fFailed || fSurface == nullptr)
        return;
    scale = std::max(1, scale);
    wl_cursor* arrow = nullptr;
    if (load(scale)) {
        for (const char* name : arrow_names) {
            arrow = wl_cursor_theme_get_cursor(fTheme.get(), name);
            if (arrow != nullptr)
                break;
        }
    }
    if (arrow == nullptr || arrow->image_count == 0) {
        // Quietly as it is: a desktop without a theme still has a pointer.
        fFailed = true;
        return;
    }
    wl_cursor_image* image = arrow->images[0];
    wl_buffer* buffer = wl_cursor_image_get_buffer(image);
    if (buffer == nullptr) {
        fFailed = true;
        return;
    }
    // The buffer scale brings an image of 48 pixels at scale 2 back to 24 units. The hotspot below
    // is given in those units too, so it is divided: 8 pixels become 4.
    wl_surface_set_buffer_scale(fSurface.get(), scale);
    wl_surface_attach(fSurface.get(), buffer, 0, 0);
    wl_surface_damage(fSurface.get(), 0, 0, int32_t(image->width), int32_t(image->height));
    wl_surface_commit(fSurface.get());
    wl_pointer_set_cursor(pointer, serial, fSurface.get(), int32_t(image->hotspot_x) / scale,
        int32_t(image->hotspot_y) / scale);
}
