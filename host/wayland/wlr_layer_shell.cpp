/*
 * Describes the two layer-shell interfaces to libwayland by hand and puts a surface over a whole
 * output with them. The constructor makes the layer surface through raw proxy calls, states its
 * size, edges and keyboard use, commits and waits for a configure or a close. The handlers record
 * either on the object, where the accessors read it. A message's place in its table is its opcode
 * on the wire, so the tables, the enums and the listener have to keep one order.
 */
#include "wayland/wlr_layer_shell.h"

#include <wayland-client.h>

#include "wayland/wayland_client.h"

namespace {

// libwayland looks up one entry for each argument, so this has to be as long as the longest
// signature that uses it: four, for set_margin.
const wl_interface* no_types[] = { nullptr, nullptr, nullptr, nullptr, nullptr };
const wl_interface* get_layer_surface_types[] = { &zwlr_layer_surface_v1_interface, &wl_surface_interface,
    &wl_output_interface, nullptr, nullptr };

// In a signature n is a new object, o an object, u and i integers and s a string; ? lets the
// argument after it be null, and a leading number is the first version with the message. So
// "no?ous" has five arguments, of which the output may be null.
const wl_message layer_shell_requests[] = {
    { "get_layer_surface", "no?ous", get_layer_surface_types },
    { "destroy", "3", no_types },
};

const wl_message layer_surface_requests[] = {
    { "set_size", "uu", no_types },
    { "set_anchor", "u", no_types },
    { "set_exclusive_zone", "i", no_types },
    { "set_margin", "iiii", no_types },
    { "set_keyboard_interactivity", "u", no_types },
    { "get_popup", "o", no_types },
    { "ack_configure", "u", no_types },
    { "destroy", "", no_types },
    { "set_layer", "2u", no_types },
};

const wl_message layer_surface_events[] = {
    { "configure", "uuu", no_types },
    { "closed", "", no_types },
};

enum : uint32_t { get_layer_surface = 0 };
// Indexes into layer_surface_requests. The jumps are requests that are not sent here: set_margin
// at 3 and get_popup at 5.
enum : uint32_t {
    set_size = 0,
    set_anchor = 1,
    set_exclusive_zone = 2,
    set_keyboard_interactivity = 4,
    ack_configure = 6,
    destroy = 7
};
constexpr uint32_t overlay_layer = 3;
// Top, bottom, left and right: the whole output.
constexpr uint32_t every_edge = 1 | 2 | 4 | 8;
// No other surface moves aside for it, nor it for them.
constexpr int32_t over_exclusive_zones = -1;
constexpr uint32_t exclusive_keyboard = 1;
constexpr const char* layer_namespace = "moteswarm";

} // namespace

// The numbers are the version, then the count of requests before their table and the count of
// events before theirs. A message added to a table needs its count raised too.
const wl_interface zwlr_layer_shell_v1_interface { "zwlr_layer_shell_v1", 4, 2, layer_shell_requests, 0, nullptr };
const wl_interface zwlr_layer_surface_v1_interface { "zwlr_layer_surface_v1", 4, 9, layer_surface_requests, 2,
    layer_surface_events };

struct WaylandLayerSurface::Handlers {
    static WaylandLayerSurface& of(void* data) { return *static_cast<WaylandLayerSurface*>(data); }

    static void configure(void* data, wl_proxy* surface, uint32_t serial, uint32_t width, uint32_t height)
    {
        WaylandLayerSurface& s = of(data);
        // The next buffer committed takes the size.
        wl_proxy_marshal(surface, ack_configure, serial);
        s.fWidth = int32(width);
        s.fHeight = int32(height);
        s.fConfigured = true;
    }
    static void closed(void* data, wl_proxy*) { of(data).fClosed = true; }

    // Laid out as an array of function pointers that libwayland indexes by event opcode: configure
    // is 0 and closed is 1, as in layer_surface_events.
    struct Listener {
        void (*configure)(void*, wl_proxy*, uint32_t, uint32_t, uint32_t);
        void (*closed)(void*, wl_proxy*);
    };
    static const Listener listener;
};

const WaylandLayerSurface::Handlers::Listener WaylandLayerSurface::Handlers::listener { configure, closed };

WaylandLayerSurface::WaylandLayerSurface(WaylandClient& client, wl_proxy* layer_shell, wl_output* output)
    : fClient(client)
{
    try {
        fSurface.reset(wl_compositor_create_surface(client.compositor()));
        // The first nullptr holds the place of the new object's id, the n of the signature, which
        // the library fills in.
        fLayerSurface.reset(wl_proxy_marshal_constructor(layer_shell, get_layer_surface,
            &zwlr_layer_surface_v1_interface, nullptr, fSurface.get(), output, overlay_layer, layer_namespace));
        // The listener's functions take the proxy and the arguments as the
        // library passes them to any listener.
        wl_proxy_add_listener(fLayerSurface.get(),
            reinterpret_cast<void (**)(void)>(const_cast<Handlers::Listener*>(&Handlers::listener)), this);
        // Size 0 on both sides: the compositor gives the output's, anchored
        // to every edge.
        wl_proxy_marshal(fLayerSurface.get(), set_size, 0u, 0u);
        wl_proxy_marshal(fLayerSurface.get(), set_anchor, every_edge);
        wl_proxy_marshal(fLayerSurface.get(), set_exclusive_zone, over_exclusive_zones);
        wl_proxy_marshal(fLayerSurface.get(), set_keyboard_interactivity, exclusive_keyboard);
        // The requests above are pending state that this commit applies; with no buffer attached,
        // it asks for the first configure.
        wl_surface_commit(fSurface.get());
        // A surface closed before any configure ends the wait as well: the constructor then
        // returns normally, with closed() true and a size of 0 by 0.
        client.await_first_configure([this] { return fConfigured || fClosed; });
    } catch (...) {
        release();
        throw;
    }
}

WaylandLayerSurface::~WaylandLayerSurface() { release(); }

void WaylandLayerSurface::release()
{
    if (fLayerSurface != nullptr) {
        // Freeing a plain proxy sends nothing to the compositor, so the protocol's own destroy
        // goes first, while the proxy still exists, and ahead of the wl_surface it gives a role
        // to.
        wl_proxy_marshal(fLayerSurface.get(), destroy);
        fLayerSurface.reset();
    }
    fSurface.reset();
    wl_display_flush(fClient.display());
}

void WaylandLayerSurface::size(int32* width, int32* height) const
{
    *width = fWidth;
    *height = fHeight;
}
