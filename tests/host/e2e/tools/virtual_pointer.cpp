// Moves or clicks a pointer of its own on the Wayland desktop that
// WAYLAND_DISPLAY names, through wlroots' virtual-pointer protocol, so that
// the tests can give a headless compositor pointer input:
//   virtual_pointer hold
//   virtual_pointer move DX DY
//   virtual_pointer moveto X Y WIDTH HEIGHT   (X, Y on an output of that size)
//   virtual_pointer click
// A seat's clients take its pointer only once it has one, and give it up
// when the last goes: `hold` keeps one there until the compositor goes or
// the tool is stopped, so that the pointers that move and click come to
// clients that already have theirs.
// The protocol's XML ships with no Debian package, so its two interfaces
// are written out here, as wayland-scanner would make them.
#include <linux/input-event-codes.h>
#include <wayland-client.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

const wl_interface* no_types[] = { nullptr, nullptr, nullptr, nullptr, nullptr };

extern const wl_interface virtual_pointer_interface;

const wl_interface* create_types[] = { &wl_seat_interface, &virtual_pointer_interface };

const wl_message manager_requests[] = {
    { "create_virtual_pointer", "?on", create_types },
    { "destroy", "", no_types },
};

const wl_interface manager_interface { "zwlr_virtual_pointer_manager_v1", 1, 2, manager_requests, 0, nullptr };

const wl_message pointer_requests[] = {
    { "motion", "uff", no_types },
    { "motion_absolute", "uuuuu", no_types },
    { "button", "uuu", no_types },
    { "axis", "uuf", no_types },
    { "frame", "", no_types },
    { "axis_source", "u", no_types },
    { "axis_stop", "uu", no_types },
    { "axis_discrete", "uufi", no_types },
    { "destroy", "", no_types },
};

const wl_interface virtual_pointer_interface { "zwlr_virtual_pointer_v1", 1, 9, pointer_requests, 0, nullptr };

enum : uint32_t { create_virtual_pointer = 0, manager_destroy = 1 };
enum : uint32_t { motion = 0, motion_absolute = 1, button = 2, frame = 4, destroy = 8 };

struct Globals {
    wl_seat* seat = nullptr;
    wl_proxy* manager = nullptr;
};

void global(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t)
{
    auto* g = static_cast<Globals*>(data);
    if (std::strcmp(interface, wl_seat_interface.name) == 0 && g->seat == nullptr)
        g->seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
    else if (std::strcmp(interface, manager_interface.name) == 0 && g->manager == nullptr)
        g->manager = static_cast<wl_proxy*>(wl_registry_bind(registry, name, &manager_interface, 1));
}

void global_remove(void*, wl_registry*, uint32_t) {}

const wl_registry_listener registry_listener { global, global_remove };

int usage()
{
    std::fprintf(stderr, "usage: virtual_pointer hold | move DX DY | moveto X Y WIDTH HEIGHT | click\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    const bool move = argc == 4 && std::string(argv[1]) == "move";
    const bool click = argc == 2 && std::string(argv[1]) == "click";
    const bool hold = argc == 2 && std::string(argv[1]) == "hold";
    const bool move_to = argc == 6 && std::string(argv[1]) == "moveto";
    if (!move && !click && !hold && !move_to)
        return usage();
    wl_display* display = wl_display_connect(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "virtual_pointer: no Wayland compositor answers\n");
        return 1;
    }
    Globals g;
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &registry_listener, &g);
    wl_display_roundtrip(display);
    if (g.seat == nullptr || g.manager == nullptr) {
        std::fprintf(stderr, "virtual_pointer: the compositor offers no virtual pointers\n");
        return 1;
    }
    wl_proxy* pointer = wl_proxy_marshal_constructor(g.manager, create_virtual_pointer, &virtual_pointer_interface,
        g.seat, nullptr);
    wl_display_roundtrip(display);
    if (hold) {
        while (wl_display_dispatch(display) >= 0) {}
        return 0;
    }
    if (move_to) {
        uint32_t at[4];
        for (int i = 0; i < 4; i++)
            at[i] = uint32_t(std::strtoul(argv[i + 2], nullptr, 10));
        wl_proxy_marshal(pointer, motion_absolute, 0u, at[0], at[1], at[2], at[3]);
        wl_proxy_marshal(pointer, frame);
    } else if (move) {
        wl_proxy_marshal(pointer, motion, 0u, wl_fixed_from_int(std::atoi(argv[2])),
            wl_fixed_from_int(std::atoi(argv[3])));
        wl_proxy_marshal(pointer, frame);
    } else {
        for (const uint32_t state : { WL_POINTER_BUTTON_STATE_PRESSED, WL_POINTER_BUTTON_STATE_RELEASED }) {
            wl_proxy_marshal(pointer, button, 0u, uint32_t(BTN_LEFT), uint32_t(state));
            wl_proxy_marshal(pointer, frame);
        }
    }
    wl_display_roundtrip(display);
    wl_proxy_marshal(pointer, destroy);
    wl_proxy_destroy(pointer);
    wl_proxy_marshal(g.manager, manager_destroy);
    wl_proxy_destroy(g.manager);
    wl_seat_destroy(g.seat);
    wl_registry_destroy(registry);
    wl_display_roundtrip(display);
    wl_display_disconnect(display);
    return 0;
}
