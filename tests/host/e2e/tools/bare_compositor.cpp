// bare_compositor: a Wayland compositor that offers surfaces and nothing
// else, no desktop shell (xdg-shell), as some kiosks and test servers do;
// or one that takes desktop windows and never shows them.
//   bare_compositor DIR [silent]
//       listen on DIR/wayland-bare, print "ready", and serve until stopped
//       by a signal. With `silent` it offers xdg-shell too, but never sends
//       a window its first configure.
// Every request is taken and ignored: the objects it makes are made, and
// nothing else happens.
#include <signal.h>
#include <wayland-server.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "xdg-shell-server-protocol.h"

namespace {

// Makes the objects a request asks for, each taken the same way, and does
// nothing else.
int take_request(const void*, void* target, uint32_t opcode, const wl_message* message, wl_argument* args)
{
    wl_resource* resource = static_cast<wl_resource*>(target);
    wl_client* client = wl_resource_get_client(resource);
    int arg = 0;
    for (const char* s = message->signature; *s != '\0'; s++) {
        if (*s == '?' || (*s >= '0' && *s <= '9'))
            continue;
        if (*s == 'n') {
            const wl_interface* interface = message->types[arg];
            wl_resource* made = wl_resource_create(client, interface, wl_resource_get_version(resource), args[arg].n);
            if (made == nullptr) {
                wl_client_post_no_memory(client);
                return 0;
            }
            wl_resource_set_dispatcher(made, take_request, nullptr, nullptr, nullptr);
        }
        arg++;
    }
    (void)opcode;
    if (std::strcmp(message->name, "destroy") == 0)
        wl_resource_destroy(resource);
    return 0;
}

template <const wl_interface* interface> void bind(wl_client* client, void*, uint32_t version, uint32_t id)
{
    wl_resource* resource = wl_resource_create(client, interface, int(version), id);
    if (resource == nullptr)
        wl_client_post_no_memory(client);
    else
        wl_resource_set_dispatcher(resource, take_request, nullptr, nullptr, nullptr);
}

int stop(int, void* data)
{
    wl_display_terminate(static_cast<wl_display*>(data));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const bool silent = argc == 3 && std::strcmp(argv[2], "silent") == 0;
    if (argc != 2 && !silent) {
        std::fprintf(stderr, "usage: bare_compositor DIR [silent]\n");
        return 1;
    }
    setenv("XDG_RUNTIME_DIR", argv[1], 1);
    wl_display* display = wl_display_create();
    if (display == nullptr || wl_display_add_socket(display, "wayland-bare") != 0) {
        std::fprintf(stderr, "bare_compositor: cannot listen in %s\n", argv[1]);
        return 1;
    }
    wl_global_create(display, &wl_compositor_interface, 4, nullptr, bind<&wl_compositor_interface>);
    if (silent)
        wl_global_create(display, &xdg_wm_base_interface, 1, nullptr, bind<&xdg_wm_base_interface>);
    wl_display_init_shm(display);
    wl_event_loop* loop = wl_display_get_event_loop(display);
    wl_event_source* term = wl_event_loop_add_signal(loop, SIGTERM, stop, display);
    wl_event_source* interrupt = wl_event_loop_add_signal(loop, SIGINT, stop, display);
    std::printf("ready\n");
    std::fflush(stdout);
    wl_display_run(display);
    wl_event_source_remove(term);
    wl_event_source_remove(interrupt);
    wl_display_destroy(display);
    return 0;
}
