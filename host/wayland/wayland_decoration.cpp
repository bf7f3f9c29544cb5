/*
 * Gets a toplevel its title bar in one of two ways. ServerTitleBar looks through the compositor's
 * globals while it is constructed, so its answers are ready afterwards, and ask_for() then
 * requests server-side decoration for a toplevel. ClientTitleBar hands the surface to libdecor,
 * whose callbacks in Handlers record the size and the close request that the owner polls for.
 */
#include "wayland/wayland_decoration.h"

#include <libdecor.h>
#include <wayland-client.h>

#include <cstring>
#include <stdexcept>

#include "xdg-decoration-unstable-v1-client-protocol.h"

namespace {

void registry_global(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t)
{
    // Both globals are noted in the constructor's one roundtrip, and either may be absent: the
    // manager decides offered(), the subcompositor client_bar_possible().
    auto* bar = static_cast<ServerTitleBar*>(data);
    if (std::strcmp(interface, zxdg_decoration_manager_v1_interface.name) == 0)
        bar->set_manager(static_cast<zxdg_decoration_manager_v1*>(
            wl_registry_bind(registry, name, &zxdg_decoration_manager_v1_interface, 1)));
    else if (std::strcmp(interface, wl_subcompositor_interface.name) == 0)
        bar->note_subsurfaces();
}

void registry_global_remove(void*, wl_registry*, uint32_t) {}

const wl_registry_listener registry_listener { registry_global, registry_global_remove };

// The compositor's mode needs no handling: one that offers the protocol
// draws the bar.
void decoration_configure(void*, zxdg_toplevel_decoration_v1*, uint32_t) {}

const zxdg_toplevel_decoration_v1_listener decoration_listener { decoration_configure };

} // namespace

ServerTitleBar::ServerTitleBar(wl_display* display)
{
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &registry_listener, this);
    // A compositor that hung up is the window's to report.
    wl_display_roundtrip(display);
    wl_registry_destroy(registry);
}

ServerTitleBar::~ServerTitleBar()
{
    // The decoration goes before the manager it came from. The protocol also wants it gone before
    // its toplevel, so this object has to be destroyed ahead of the xdg_toplevel given to
    // ask_for().
    fDecoration.reset();
    fManager.reset();
}

void ServerTitleBar::ask_for(xdg_toplevel* toplevel)
{
    // Without a manager nothing is asked, and a second call keeps the first decoration, as a
    // toplevel may have just one.
    if (fManager == nullptr || fDecoration != nullptr)
        return;
    fDecoration.reset(zxdg_decoration_manager_v1_get_toplevel_decoration(fManager.get(), toplevel));
    zxdg_toplevel_decoration_v1_add_listener(fDecoration.get(), &decoration_listener, this);
    zxdg_toplevel_decoration_v1_set_mode(fDecoration.get(), ZXDG_TOPLEVEL_DECORATION_V1_MODE_SERVER_SIDE);
}

// The callbacks libdecor calls. The frame's get the ClientTitleBar as `data`, so it has to stay at
// one address for as long as the frame lives.
struct ClientTitleBar::Handlers {
    static ClientTitleBar& of(void* data) { return *static_cast<ClientTitleBar*>(data); }

    // libdecor reports a compositor without xdg-shell, which the client
    // refused already, and frames configured wrongly, which ours are not.
    static void error(libdecor*, libdecor_error, const char*) {}

    static void configure(libdecor_frame* frame, libdecor_configuration* configuration, void* data)
    {
        ClientTitleBar& t = of(data);
        int width = 0;
        int height = 0;
        // The asked size stands in when the window is fixed, or when the configure carries no
        // usable size because the compositor leaves the choice to the client. A fixed window of
        // 640 by 480 put in a tile of 1280 by 720 stays 640 by 480.
        if (!t.fResizable || !libdecor_configuration_get_content_size(configuration, frame, &width, &height)
            || width <= 0 || height <= 0) {
            width = t.fAskedWidth;
            height = t.fAskedHeight;
        }
        libdecor_state* state = libdecor_state_new(width, height);
        // Committing the state with its configuration acknowledges the configure, so this has to
        // happen for each one, even when the size is unchanged.
        libdecor_frame_commit(frame, state, configuration);
        libdecor_state_free(state);
        t.fWidth = width;
        t.fHeight = height;
        t.fConfigured = true;
    }
    // Nothing here clears the flag again, so a close request is not lost between two polls.
    static void close(libdecor_frame*, void* data) { of(data).fCloseRequested = true; }
    // The bar's own surfaces are shown with the window's next commit.
    static void commit(libdecor_frame*, void* data) { wl_surface_commit(of(data).fSurface); }
    static void dismiss_popup(libdecor_frame*, const char*, void*) {}

    static libdecor_interface context_interface;
    static libdecor_frame_interface frame_interface;
};

// libdecor takes these as non-const.
libdecor_interface ClientTitleBar::Handlers::context_interface { error, {}, {}, {}, {}, {}, {}, {}, {}, {}, {} };
// The empty entries fill the slots libdecor reserves at the end of its interface structs.
libdecor_frame_interface ClientTitleBar::Handlers::frame_interface { configure, close, commit, dismiss_popup, {}, {},
    {}, {}, {}, {}, {}, {}, {}, {} };

ClientTitleBar::ClientTitleBar(wl_display* display, wl_surface* surface, const Options& options)
    : fSurface(surface), fAskedWidth(options.width), fAskedHeight(options.height), fResizable(options.resizable)
{
    fContext.reset(libdecor_new(display, &Handlers::context_interface));
    if (fContext == nullptr)
        throw std::runtime_error("cannot draw the window's title bar: libdecor did not start");
    fFrame.reset(libdecor_decorate(fContext.get(), fSurface, &Handlers::frame_interface, this));
    if (fFrame == nullptr) {
        release();
        throw std::runtime_error("cannot draw the window's title bar: libdecor made no frame");
    }
    libdecor_frame_set_title(fFrame.get(), options.title.c_str());
    libdecor_frame_set_app_id(fFrame.get(), options.app_id.c_str());
    if (!options.resizable) {
        libdecor_frame_unset_capabilities(fFrame.get(), LIBDECOR_ACTION_RESIZE);
        // Equal minimum and maximum sizes leave no room for another size, besides the resize
        // action being taken away.
        libdecor_frame_set_min_content_size(fFrame.get(), options.width, options.height);
        libdecor_frame_set_max_content_size(fFrame.get(), options.width, options.height);
    }
    // Mapping comes last: it starts the exchange that brings the first configure, and the title,
    // app id and size limits should be known by then. Until that configure is dispatched,
    // configured() is false and size() gives zeros.
    libdecor_frame_map(fFrame.get());
}

ClientTitleBar::~ClientTitleBar() { release(); }

void ClientTitleBar::release()
{
    // The frame was made from the context, so it has to go first.
    fFrame.reset();
    fContext.reset();
}

void ClientTitleBar::size(int32* width, int32* height) const
{
    *width = fWidth;
    *height = fHeight;
}
