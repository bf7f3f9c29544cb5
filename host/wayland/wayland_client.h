#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "display/input_event.h"
#include "wayland/wayland_cursor.h"
#include "wayland/wayland_handle.h"

struct wl_array;
struct wl_compositor;
struct wl_display;
struct wl_event_queue;
struct wl_keyboard;
struct wl_pointer;
struct wl_registry;
struct wl_seat;
struct wl_surface;
struct xdg_wm_base;
struct xkb_context;
struct xkb_keymap;
struct xkb_state;

// The host's own connection to the Wayland compositor that WAYLAND_DISPLAY
// names: what a window needs (wl_compositor, xdg_wm_base) and the seat's
// keyboard and pointer, whose input it keeps until taken. Keys are read
// through the keymap that the compositor sends. There is no GL and no
// toolkit: a window's pixels go as wl_shm buffers (WaylandPixels).
// What a libwayland call that failed means: the compositor hung up, or it
// ended the connection over a protocol error, named with its interface and
// code. Throws it as DisplayLost.
[[noreturn]] void wayland_display_lost(wl_display* display);

// Sends what was asked on the connection, then reads and handles what came
// in for `queue` (null: the display's own queue) without waiting. What does
// not fit into the socket now goes on the next call. Throws DisplayLost.
void dispatch_now(wl_display* display, wl_event_queue* queue);

class WaylandClient {
public:
    // Throws std::runtime_error naming the display when no compositor
    // answers there, or one that shows no desktop windows (xdg-shell).
    WaylandClient();
    ~WaylandClient();

    WaylandClient(const WaylandClient&) = delete;
    WaylandClient& operator=(const WaylandClient&) = delete;

    wl_display* display() const { return fDisplay.get(); }
    wl_compositor* compositor() const { return fCompositor.get(); }
    xdg_wm_base* shell() const { return fShell.get(); }

    // No pointer over the host's window from the next time it enters, as
    // for a screen saver.
    void hide_pointer() { fHidePointer = true; }
    // Else the theme's arrow, drawn for an output of this scale.
    void set_pointer_scale(int32 scale) { fPointerScale = scale; }

    // Sends what was asked, then reads and handles what came in without
    // waiting. Throws DisplayLost when the connection is gone.
    void dispatch();
    // Waits `most` at most for the next events and handles them; whether
    // any came. A signal ends the wait early.
    bool wait(std::chrono::milliseconds most);
    // Handles events until `shown` says that the compositor configured a new
    // surface, for 10 s at most (then std::runtime_error); a stop signal ends
    // the wait with StopRequested.
    void await_first_configure(const std::function<bool()>& shown);

    // What the seat's user did since the last call, in order.
    std::vector<InputEvent> take_input();
    // The keys already down, by scancode, when the keyboard last came to the
    // window; false when it has not come since the last call.
    bool take_keys_held(std::set<int>* scancodes);

    struct Handlers;

private:
    void release();
    void check(int result);
    void seat_gone();
    void set_capabilities(uint32_t capabilities);
    void take_keymap(int fd, uint32_t size);
    InputEvent key_event(uint32_t key, bool down) const;
    uint32 modifiers() const;
    void pointer_at(uint32_t serial, int32 x, int32 y, bool entered);
    void button(uint32_t button, bool down);

    WaylandHandle<wl_display> fDisplay;
    WaylandHandle<wl_registry> fRegistry;
    WaylandHandle<wl_compositor> fCompositor;
    WaylandHandle<xdg_wm_base> fShell;
    WaylandHandle<wl_seat> fSeat;
    uint32_t fSeatName = 0;
    WaylandHandle<wl_keyboard> fKeyboard;
    WaylandHandle<wl_pointer> fPointer;
    WaylandHandle<xkb_context> fXkb;
    WaylandHandle<xkb_keymap> fKeymap;
    WaylandHandle<xkb_state> fKeyState;
    bool fHidePointer = false;
    std::unique_ptr<WaylandCursor> fCursor;
    int32 fPointerScale = 1;
    uint32 fButtonsDown = 0;
    int32 fPointerX = 0;
    int32 fPointerY = 0;
    std::vector<InputEvent> fInput;
    std::set<int> fKeysHeld;
    bool fKeyboardEntered = false;
};
