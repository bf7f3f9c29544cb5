/*
 * Connects to the Wayland compositor, binds the globals a window needs and turns the seat's
 * keyboard and pointer events into InputEvents. Control runs from dispatch(), wait() or
 * await_first_configure() through read_and_dispatch into libwayland, which calls the static
 * listeners in Handlers; these find the client through their data pointer and change its fields.
 * Key, motion and button events queue in fInput until take_input() empties it, stamped with the
 * modifiers the xkb state holds at that moment. A connection that fails once open surfaces as
 * DisplayLost from the call that noticed it.
 */
#include "wayland/wayland_client.h"

#include <linux/input-event-codes.h>
#include <poll.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>

#include <InterfaceDefs.h>

#include "cli/stop_signals.h"
#include "display/display_lost.h"
#include "xdg-shell-client-protocol.h"

namespace {

// What the listeners below are written for; a newer compositor speaks these
// versions to us.
constexpr uint32_t compositor_version = 4; // wl_surface.damage_buffer
constexpr uint32_t shell_version = 1;
// From version 5 a pointer may send frame, axis_source, axis_stop and axis_discrete, so the
// pointer listener has to fill those slots.
constexpr uint32_t seat_version = 5;
// Keycodes in the keymap are the kernel's plus 8.
constexpr uint32_t xkb_keycode_offset = 8;

// A compositor that answers but shows no window within this long never
// will; a stop signal ends the wait at the next slice.
constexpr std::chrono::seconds first_configure_limit { 10 };
// Bounds how late the time limit is noticed, since await_first_configure checks it between waits
// of this length.
constexpr std::chrono::milliseconds wait_slice { 100 };

// For messages only: wl_display_connect(nullptr) reads the environment itself. An unset variable
// leaves the name blank, as a std::string must not be built from null.
std::string display_name()
{
    const char* display = std::getenv("WAYLAND_DISPLAY");
    return std::string(display != nullptr ? display : "") + " (Wayland; SDL_VIDEODRIVER=x11 chooses X instead)";
}

// Binding above the offered version is a protocol error, and binding above the known one would
// bring events without a handler. A seat offered at 9 is bound at 5, one offered at 3 at 3.
uint32_t version_of(uint32_t offered, uint32_t known) { return std::min(offered, known); }

// The kits' byte for a key as the keymap has it without modifiers.
char key_byte(xkb_keysym_t sym)
{
    // The result 0 means that the key has no byte: q passes through as 0x71, while a function key
    // or é (0xe9) gives 0.
    switch (sym) {
    case XKB_KEY_Tab: return B_TAB;
    case XKB_KEY_space: return B_SPACE;
    case XKB_KEY_Return:
    case XKB_KEY_KP_Enter: return B_ENTER;
    case XKB_KEY_Escape: return B_ESCAPE;
    case XKB_KEY_BackSpace: return B_BACKSPACE;
    case XKB_KEY_Left: return B_LEFT_ARROW;
    case XKB_KEY_Right: return B_RIGHT_ARROW;
    case XKB_KEY_Up: return B_UP_ARROW;
    case XKB_KEY_Down: return B_DOWN_ARROW;
    case XKB_KEY_Home: return B_HOME;
    case XKB_KEY_End: return B_END;
    case XKB_KEY_Page_Up: return B_PAGE_UP;
    case XKB_KEY_Page_Down: return B_PAGE_DOWN;
    // Latin-1's printable keysyms are their own ASCII.
    default: return sym >= 0x21 && sym < 0x7f ? static_cast<char>(sym) : 0;
    }
}

// Other buttons give 0, which changes no bit in fButtonsDown; button() still queues an event for
// them.
uint32 kits_button(uint32_t button)
{
    switch (button) {
    case BTN_LEFT: return B_PRIMARY_MOUSE_BUTTON;
    case BTN_RIGHT: return B_SECONDARY_MOUSE_BUTTON;
    case BTN_MIDDLE: return B_TERTIARY_MOUSE_BUTTON;
    default: return 0;
    }
}

} // namespace

// The listeners: the library calls them with the client as their data.
struct WaylandClient::Handlers {
    // The add_listener calls pass the client's own address, so it must not move while its proxies
    // live.
    static WaylandClient& of(void* data) { return *static_cast<WaylandClient*>(data); }

    // The null checks keep the first global of each kind. Once seat_gone() has cleared fSeat, the
    // next seat announced is bound in its place.
    static void global(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t version)
    {
        WaylandClient& c = of(data);
        if (std::strcmp(interface, wl_compositor_interface.name) == 0 && c.fCompositor == nullptr) {
            c.fCompositor.reset(static_cast<wl_compositor*>(
                wl_registry_bind(registry, name, &wl_compositor_interface, version_of(version, compositor_version))));
        } else if (std::strcmp(interface, xdg_wm_base_interface.name) == 0 && c.fShell == nullptr) {
            c.fShell.reset(static_cast<xdg_wm_base*>(
                wl_registry_bind(registry, name, &xdg_wm_base_interface, version_of(version, shell_version))));
            xdg_wm_base_add_listener(c.fShell.get(), &shell_listener, data);
        } else if (std::strcmp(interface, wl_seat_interface.name) == 0 && c.fSeat == nullptr) {
            c.fSeat.reset(static_cast<wl_seat*>(
                wl_registry_bind(registry, name, &wl_seat_interface, version_of(version, seat_version))));
            // A removal names the global by this number alone, so it is kept for global_remove to
            // compare.
            c.fSeatName = name;
            wl_seat_add_listener(c.fSeat.get(), &seat_listener, data);
        }
    }
    // A seat unplugged: its keyboard and pointer go with it. The window
    // needs nothing else that may go.
    static void global_remove(void* data, wl_registry*, uint32_t name)
    {
        WaylandClient& c = of(data);
        if (c.fSeat != nullptr && name == c.fSeatName)
            c.seat_gone();
    }

    // The compositor takes a client that does not answer for a hung one.
    static void ping(void*, xdg_wm_base* shell, uint32_t serial) { xdg_wm_base_pong(shell, serial); }

    static void capabilities(void* data, wl_seat*, uint32_t capabilities) { of(data).set_capabilities(capabilities); }
    // Empty, but the slot must be filled: libwayland aborts on an event whose listener function is
    // null.
    static void seat_name(void*, wl_seat*, const char*) {}

    static void keymap(void* data, wl_keyboard*, uint32_t format, int32_t fd, uint32_t size)
    {
        if (format == WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1)
            of(data).take_keymap(fd, size);
        // The descriptor belongs to the receiver, so it is closed for an unknown format too;
        // otherwise each keymap sent would leak one.
        close(fd);
    }
    static void keyboard_enter(void* data, wl_keyboard*, uint32_t, wl_surface*, wl_array* keys)
    {
        WaylandClient& c = of(data);
        // The event lists the keys down at this moment, so it replaces the old set. No key_down is
        // queued for them; they are reported through take_keys_held().
        c.fKeysHeld.clear();
        const uint32_t* key = static_cast<const uint32_t*>(keys->data);
        // The array's size is in bytes: 8 bytes are two keys.
        for (size_t i = 0; i < keys->size / sizeof(uint32_t); i++)
            c.fKeysHeld.insert(int(key[i]));
        c.fKeyboardEntered = true;
    }
    static void keyboard_leave(void*, wl_keyboard*, uint32_t, wl_surface*) {}
    static void key(void* data, wl_keyboard*, uint32_t, uint32_t, uint32_t key, uint32_t state)
    {
        WaylandClient& c = of(data);
        c.fInput.push_back(c.key_event(key, state == WL_KEYBOARD_KEY_STATE_PRESSED));
    }
    static void modifiers(void* data, wl_keyboard*, uint32_t, uint32_t depressed, uint32_t latched, uint32_t locked,
        uint32_t group)
    {
        WaylandClient& c = of(data);
        // The masks come from the compositor alone; key events do not update the state. Wayland
        // sends the layout as one number, which goes in as the locked layout with the other two at
        // 0. Without a compiled keymap there is no state to update.
        if (c.fKeyState != nullptr)
            xkb_state_update_mask(c.fKeyState.get(), depressed, latched, locked, 0, 0, group);
    }
    // The compositor repeats no key; neither does the host.
    static void repeat_info(void*, wl_keyboard*, int32_t, int32_t) {}

    static void pointer_enter(void* data, wl_pointer*, uint32_t serial, wl_surface*, wl_fixed_t x, wl_fixed_t y)
    {
        // Coordinates come in 1/256 units, and the fraction is dropped: 2752 is 10.75 and becomes
        // 10.
        of(data).pointer_at(serial, wl_fixed_to_int(x), wl_fixed_to_int(y), true);
    }
    static void pointer_leave(void*, wl_pointer*, uint32_t, wl_surface*) {}
    static void motion(void* data, wl_pointer*, uint32_t, wl_fixed_t x, wl_fixed_t y)
    {
        // Motion carries no serial; pointer_at reads it only on entering, so 0 does here.
        of(data).pointer_at(0, wl_fixed_to_int(x), wl_fixed_to_int(y), false);
    }
    static void button(void* data, wl_pointer*, uint32_t, uint32_t, uint32_t button, uint32_t state)
    {
        of(data).button(button, state == WL_POINTER_BUTTON_STATE_PRESSED);
    }
    // Scrolling becomes no InputEvent. Motion and buttons are queued as they come, so frame has no
    // group to finish.
    static void axis(void*, wl_pointer*, uint32_t, uint32_t, wl_fixed_t) {}
    static void frame(void*, wl_pointer*) {}
    static void axis_source(void*, wl_pointer*, uint32_t) {}
    static void axis_stop(void*, wl_pointer*, uint32_t, uint32_t) {}
    static void axis_discrete(void*, wl_pointer*, uint32_t, int32_t) {}
    static void axis_value120(void*, wl_pointer*, uint32_t, int32_t) {}

    // libwayland keeps the pointer to a listener rather than a copy, so these must outlive the
    // proxies.
    static const wl_registry_listener registry_listener;
    static const xdg_wm_base_listener shell_listener;
    static const wl_seat_listener seat_listener;
    static const wl_keyboard_listener keyboard_listener;
    static const wl_pointer_listener pointer_listener;
};

// Functions fill the slots by position, in the protocol's order of events. The compiler would not
// notice axis_discrete and axis_value120 swapped, as their signatures match.
const wl_registry_listener WaylandClient::Handlers::registry_listener { global, global_remove };
const xdg_wm_base_listener WaylandClient::Handlers::shell_listener { ping };
const wl_seat_listener WaylandClient::Handlers::seat_listener { capabilities, seat_name };
const wl_keyboard_listener WaylandClient::Handlers::keyboard_listener { keymap, keyboard_enter, keyboard_leave, key,
    modifiers, repeat_info };
const wl_pointer_listener WaylandClient::Handlers::pointer_listener { pointer_enter, pointer_leave, motion, button,
    axis, frame, axis_source, axis_stop, axis_discrete, axis_value120 };

WaylandClient::WaylandClient()
{
    fDisplay.reset(wl_display_connect(nullptr));
    if (fDisplay == nullptr)
        throw std::runtime_error("cannot open the display " + display_name() + ": no compositor answers there");
    // A constructor that throws gets no destructor call, so the catch runs release() on whatever
    // was made so far.
    try {
        // Made before any event is handled, because take_keymap() compiles with this context.
        fXkb.reset(xkb_context_new(XKB_CONTEXT_NO_FLAGS));
        if (fXkb == nullptr)
            throw std::runtime_error("cannot read the keyboard's keymaps: out of memory");
        fRegistry.reset(wl_display_get_registry(fDisplay.get()));
        wl_registry_add_listener(fRegistry.get(), &Handlers::registry_listener, this);
        // The globals, then what binding the seat brought (its keyboard).
        check(wl_display_roundtrip(fDisplay.get()));
        // The seat is bound while the first roundtrip handles the globals, so its capabilities
        // come with this one. The keymap may come later still; key_event() copes without it.
        check(wl_display_roundtrip(fDisplay.get()));
        // A missing seat is no error: the window then shows without input.
        if (fCompositor == nullptr || fShell == nullptr)
            throw std::runtime_error(
                "cannot open a window on the display " + display_name() + ": the compositor offers no xdg-shell");
        fCursor = std::make_unique<WaylandCursor>(fDisplay.get(), fCompositor.get());
    } catch (...) {
        release();
        throw;
    }
}

WaylandClient::~WaylandClient() { release(); }

// Users go before what they use: the keyboard state before its keymap, the input devices before
// the seat, and the display last, since destroying a proxy still needs its connection.
void WaylandClient::release()
{
    fKeyState.reset();
    fKeymap.reset();
    fXkb.reset();
    fCursor.reset();
    fKeyboard.reset();
    fPointer.reset();
    fSeat.reset();
    fShell.reset();
    fCompositor.reset();
    fRegistry.reset();
    fDisplay.reset();
}

void wayland_display_lost(wl_display* display)
{
    // Only EPROTO has details to ask for; any other error, or none recorded, is reported as a
    // hang-up.
    if (wl_display_get_error(display) == EPROTO) {
        const wl_interface* interface = nullptr;
        uint32_t id = 0;
        const uint32_t code = wl_display_get_protocol_error(display, &interface, &id);
        throw DisplayLost("the Wayland compositor ended the connection over a protocol error: "
            + std::string(interface != nullptr ? interface->name : "wl_display") + "@" + std::to_string(id) + ", code "
            + std::to_string(code));
    }
    throw DisplayLost("the Wayland compositor hung up");
}

namespace {

// Reads what came in, if anything, waiting `timeout` milliseconds at most
// (poll's), and handles it.
bool read_and_dispatch(wl_display* display, wl_event_queue* queue, int timeout)
{
    const auto pending = [&] {
        return queue != nullptr ? wl_display_dispatch_queue_pending(display, queue)
                                : wl_display_dispatch_pending(display);
    };
    // Preparing to read fails while the queue still holds events, so those are handled first. Once
    // it succeeds, it must be paired with a read or a cancel, or other threads reading this
    // display would wait on it.
    while ((queue != nullptr ? wl_display_prepare_read_queue(display, queue) : wl_display_prepare_read(display)) != 0) {
        if (pending() < 0)
            wayland_display_lost(display);
    }
    // Requests go out before the wait, or the compositor could not answer them. EAGAIN means that
    // the socket is full and is no failure. The cancel comes first because wayland_display_lost()
    // throws.
    if (wl_display_flush(display) < 0 && errno != EAGAIN) {
        wl_display_cancel_read(display);
        wayland_display_lost(display);
    }
    pollfd p { wl_display_get_fd(display), POLLIN, 0 };
    // A signal makes poll return -1, which counts as nothing came and so ends the wait early. A
    // hang-up counts as something, and the read then reports it.
    const bool came = poll(&p, 1, timeout) > 0;
    if (came) {
        if (wl_display_read_events(display) < 0)
            wayland_display_lost(display);
    } else {
        wl_display_cancel_read(display);
    }
    // Reading only sorts events into their queues; the listeners run here.
    if (pending() < 0)
        wayland_display_lost(display);
    // Tells that the socket had something, which may have been for another queue.
    return came;
}

} // namespace

void dispatch_now(wl_display* display, wl_event_queue* queue) { read_and_dispatch(display, queue, 0); }

void WaylandClient::check(int result)
{
    if (result < 0)
        wayland_display_lost(fDisplay.get());
}

void WaylandClient::dispatch() { dispatch_now(fDisplay.get(), nullptr); }

// A negative time would make poll wait without end.
bool WaylandClient::wait(std::chrono::milliseconds most)
{
    return read_and_dispatch(fDisplay.get(), nullptr, int(most.count()));
}

void WaylandClient::await_first_configure(const std::function<bool()>& shown)
{
    const auto until = std::chrono::steady_clock::now() + first_configure_limit;
    // Asked before the limit is checked, so a configure that came in the last slice still counts.
    while (!shown()) {
        if (StopSignals::received() != 0)
            throw StopRequested {};
        if (std::chrono::steady_clock::now() >= until)
            throw std::runtime_error("the Wayland compositor did not show the window: no configure came within "
                + std::to_string(first_configure_limit.count()) + " s");
        wait(wait_slice);
    }
}

void WaylandClient::seat_gone()
{
    fKeyboard.reset();
    fPointer.reset();
    fSeat.reset();
    fSeatName = 0;
    // The releases of buttons held on a lost seat will not come, and later motion would otherwise
    // report them as down.
    fButtonsDown = 0;
}

std::vector<InputEvent> WaylandClient::take_input()
{
    std::vector<InputEvent> taken;
    taken.swap(fInput);
    return taken;
}

bool WaylandClient::take_keys_held(std::set<int>* scancodes)
{
    // On false the caller's set is left as it was. Clearing the flag reports each entry once; of
    // two entries between calls, only the later one's keys remain.
    if (!fKeyboardEntered)
        return false;
    fKeyboardEntered = false;
    *scancodes = fKeysHeld;
    return true;
}

// The event gives the whole set of capabilities, not a change, and may repeat. The null checks
// keep a repeat from asking for a second keyboard or pointer.
void WaylandClient::set_capabilities(uint32_t capabilities)
{
    const bool keyboard = (capabilities & WL_SEAT_CAPABILITY_KEYBOARD) != 0;
    if (keyboard && fKeyboard == nullptr) {
        fKeyboard.reset(wl_seat_get_keyboard(fSeat.get()));
        wl_keyboard_add_listener(fKeyboard.get(), &Handlers::keyboard_listener, this);
    } else if (!keyboard && fKeyboard != nullptr) {
        fKeyboard.reset();
    }
    const bool pointer = (capabilities & WL_SEAT_CAPABILITY_POINTER) != 0;
    if (pointer && fPointer == nullptr) {
        fPointer.reset(wl_seat_get_pointer(fSeat.get()));
        wl_pointer_add_listener(fPointer.get(), &Handlers::pointer_listener, this);
    } else if (!pointer && fPointer != nullptr) {
        fPointer.reset();
    }
}

void WaylandClient::take_keymap(int fd, uint32_t size)
{
    // Since version 7 of the seat the map must be mapped privately.
    void* text = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    // A size of 0 ends here too, as mmap refuses it.
    if (text == MAP_FAILED)
        return;
    // The size counts the closing zero byte, which the parser must not get; strnlen also stays
    // inside the mapping if that byte is missing.
    xkb_keymap* keymap = xkb_keymap_new_from_buffer(fXkb.get(), static_cast<const char*>(text),
        strnlen(static_cast<const char*>(text), size), XKB_KEYMAP_FORMAT_TEXT_V1, XKB_KEYMAP_COMPILE_NO_FLAGS);
    munmap(text, size);
    // A keymap that does not compile leaves the one before.
    if (keymap == nullptr)
        return;
    // The new state is made before the old pair is let go, so a failure keeps the old one working.
    // Both are replaced together: key_event() tests fKeymap alone and then uses fKeyState.
    xkb_state* state = xkb_state_new(keymap);
    if (state == nullptr) {
        xkb_keymap_unref(keymap);
        return;
    }
    fKeyState.reset();
    fKeymap.reset(keymap);
    fKeyState.reset(state);
}

InputEvent WaylandClient::key_event(uint32_t key, bool down) const
{
    InputEvent e;
    e.kind = down ? InputEvent::Kind::key_down : InputEvent::Kind::key_up;
    e.scancode = int32(key);
    if (fKeymap != nullptr) {
        // The kernel's Q is 16, so the keymap is asked for 24; e.scancode keeps the 16.
        const xkb_keycode_t code = key + xkb_keycode_offset;
        // The lookup is invalid for a key without a layout; layout 0 then finds no symbol and
        // e.key keeps its default.
        xkb_layout_index_t layout = xkb_state_key_get_layout(fKeyState.get(), code);
        if (layout == XKB_LAYOUT_INVALID)
            layout = 0;
        // The key without modifiers, as Esc and q are meant on any layout.
        const xkb_keysym_t* syms = nullptr;
        // Level 0 is the unshifted one, so Shift+q still gives q, with the Shift in e.modifiers.
        // The symbols belong to the keymap and are not freed.
        if (xkb_keymap_key_get_syms_by_level(fKeymap.get(), code, layout, 0, &syms) > 0)
            e.key = key_byte(syms[0]);
    }
    e.modifiers = modifiers();
    return e;
}

uint32 WaylandClient::modifiers() const
{
    if (fKeyState == nullptr)
        return 0;
    const auto active = [this](const char* name) {
        // The answer is -1 for a modifier that the keymap lacks, which must not count as active.
        return xkb_state_mod_name_is_active(fKeyState.get(), name, XKB_STATE_MODS_EFFECTIVE) > 0;
    };
    uint32 out = 0;
    if (active(XKB_MOD_NAME_SHIFT))
        out |= B_SHIFT_KEY;
    if (active(XKB_MOD_NAME_CTRL))
        out |= B_CONTROL_KEY;
    // Alt goes out as the kits' command key.
    if (active(XKB_MOD_NAME_ALT))
        out |= B_COMMAND_KEY;
    return out;
}

void WaylandClient::pointer_at(uint32_t serial, int32 x, int32 y, bool entered)
{
    // The cursor is set only on entering, with that event's serial; a null surface hides it. A
    // change by hide_pointer() or set_pointer_scale() thus waits for the next entry.
    if (entered && fHidePointer)
        wl_pointer_set_cursor(fPointer.get(), serial, nullptr, 0, 0);
    else if (entered && fCursor != nullptr)
        fCursor->show(fPointer.get(), serial, fPointerScale);
    // Kept because Wayland's button events carry no position; button() reports this one.
    fPointerX = x;
    fPointerY = y;
    InputEvent e;
    e.kind = InputEvent::Kind::motion;
    e.x = x;
    e.y = y;
    e.entered = entered;
    // Here all the buttons held, whereas a button event names just the one that changed.
    e.buttons = fButtonsDown;
    e.modifiers = modifiers();
    fInput.push_back(e);
}

void WaylandClient::button(uint32_t button, bool down)
{
    // With left and right held, releasing left clears only its bit, and later motion still reports
    // right.
    const uint32 which = kits_button(button);
    if (down)
        fButtonsDown |= which;
    else
        fButtonsDown &= ~which;
    InputEvent e;
    e.kind = down ? InputEvent::Kind::button_down : InputEvent::Kind::button_up;
    e.x = fPointerX;
    e.y = fPointerY;
    e.buttons = which;
    e.modifiers = modifiers();
    fInput.push_back(e);
}
