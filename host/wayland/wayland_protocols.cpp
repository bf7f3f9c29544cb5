// The interfaces of the Wayland protocols that a window's scale and title
// bar use, which wayland-scanner makes from their XML as the build goes (see
// host/CMakeLists.txt); compiled here as xdg_shell_protocol.cpp compiles
// xdg-shell's. Every header comes first, so that each interface the code
// names is declared with C linkage. Below them, how each object that a
// WaylandHandle holds goes.
#include <libdecor.h>
#include <wayland-client.h>
#include <wayland-cursor.h>
#include <xkbcommon/xkbcommon.h>

#include "fractional-scale-v1-client-protocol.h"
#include "viewporter-client-protocol.h"
#include "wayland/wayland_handle.h"
#include "xdg-decoration-unstable-v1-client-protocol.h"
#include "xdg-shell-client-protocol.h"

#pragma GCC diagnostic ignored "-Wattributes"
// NOLINTBEGIN(bugprone-suspicious-include): the generated code is compiled once, here.
#include "fractional-scale-v1-protocol.c"
#include "viewporter-protocol.c"
#include "xdg-decoration-unstable-v1-protocol.c"
// NOLINTEND(bugprone-suspicious-include)

void WaylandDestroy::operator()(libdecor* object) const { libdecor_unref(object); }
void WaylandDestroy::operator()(libdecor_frame* object) const { libdecor_frame_unref(object); }
void WaylandDestroy::operator()(wl_callback* object) const { wl_callback_destroy(object); }
void WaylandDestroy::operator()(wl_compositor* object) const { wl_compositor_destroy(object); }
void WaylandDestroy::operator()(wl_cursor_theme* object) const { wl_cursor_theme_destroy(object); }
void WaylandDestroy::operator()(wl_display* object) const { wl_display_disconnect(object); }
void WaylandDestroy::operator()(wl_event_queue* object) const { wl_event_queue_destroy(object); }
void WaylandDestroy::operator()(wl_keyboard* object) const { wl_keyboard_destroy(object); }
void WaylandDestroy::operator()(wl_pointer* object) const { wl_pointer_destroy(object); }
void WaylandDestroy::operator()(wl_proxy* object) const { wl_proxy_destroy(object); }
void WaylandDestroy::operator()(wl_registry* object) const { wl_registry_destroy(object); }
void WaylandDestroy::operator()(wl_seat* object) const { wl_seat_destroy(object); }
void WaylandDestroy::operator()(wl_shm* object) const { wl_shm_destroy(object); }
void WaylandDestroy::operator()(wl_surface* object) const { wl_surface_destroy(object); }
void WaylandDestroy::operator()(wp_fractional_scale_manager_v1* object) const
{
    wp_fractional_scale_manager_v1_destroy(object);
}
void WaylandDestroy::operator()(wp_fractional_scale_v1* object) const { wp_fractional_scale_v1_destroy(object); }
void WaylandDestroy::operator()(wp_viewport* object) const { wp_viewport_destroy(object); }
void WaylandDestroy::operator()(wp_viewporter* object) const { wp_viewporter_destroy(object); }
void WaylandDestroy::operator()(xdg_surface* object) const { xdg_surface_destroy(object); }
void WaylandDestroy::operator()(xdg_toplevel* object) const { xdg_toplevel_destroy(object); }
void WaylandDestroy::operator()(xdg_wm_base* object) const { xdg_wm_base_destroy(object); }
void WaylandDestroy::operator()(xkb_context* object) const { xkb_context_unref(object); }
void WaylandDestroy::operator()(xkb_keymap* object) const { xkb_keymap_unref(object); }
void WaylandDestroy::operator()(xkb_state* object) const { xkb_state_unref(object); }
void WaylandDestroy::operator()(zxdg_decoration_manager_v1* object) const
{
    zxdg_decoration_manager_v1_destroy(object);
}
void WaylandDestroy::operator()(zxdg_toplevel_decoration_v1* object) const
{
    zxdg_toplevel_decoration_v1_destroy(object);
}

void WaylandWrapperDestroy::operator()(void* wrapper) const { wl_proxy_wrapper_destroy(wrapper); }
