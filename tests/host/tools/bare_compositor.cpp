// bare_compositor: a Wayland compositor that offers surfaces and nothing
// else, no desktop shell (xdg-shell), as some kiosks and test servers do.
//   bare_compositor DIR   listen on DIR/wayland-bare, print "ready", and
//                         serve until stopped by a signal
// Clients may bind wl_compositor; every request of theirs is ignored.
#include <signal.h>
#include <wayland-server.h>

#include <cstdio>
#include <cstdlib>

namespace {

// Every request of the compositor's is ignored: none gets that far here.
void bind_compositor(wl_client* client, void*, uint32_t version, uint32_t id)
{
    wl_resource* resource = wl_resource_create(client, &wl_compositor_interface, int(version), id);
    if (resource == nullptr)
        wl_client_post_no_memory(client);
}

int stop(int, void* data)
{
    wl_display_terminate(static_cast<wl_display*>(data));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: bare_compositor DIR\n");
        return 1;
    }
    setenv("XDG_RUNTIME_DIR", argv[1], 1);
    wl_display* display = wl_display_create();
    if (display == nullptr || wl_display_add_socket(display, "wayland-bare") != 0) {
        std::fprintf(stderr, "bare_compositor: cannot listen in %s\n", argv[1]);
        return 1;
    }
    wl_global_create(display, &wl_compositor_interface, 4, nullptr, bind_compositor);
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
