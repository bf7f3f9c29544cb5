#pragma once

#include <SupportDefs.h>

// What a window's user did, in the terms the host needs, whichever window
// system said it: SDL's events and a Wayland seat's both become these, so
// that what ends a run and what the kits' window hears is decided once.
struct InputEvent {
    enum class Kind { close, key_down, key_up, button_down, button_up, motion };

    Kind kind = Kind::close;
    // The key where it sits on the keyboard, in the window system's own
    // numbers: only compared with the keys held as the window opened.
    int32 scancode = 0;
    // The kits' byte for the key as it is without modifiers (B_ESCAPE, 'q',
    // B_LEFT_ARROW); 0 for keys the kits' controls have none for.
    char key = 0;
    bool repeat = false;
    // The pointer, in the window's pixels.
    int32 x = 0;
    int32 y = 0;
    // For motion: the pointer came over the window there, moved or not.
    bool entered = false;
    // The kits' B_*_MOUSE_BUTTON: the one pressed or released, or, for
    // motion, all those down.
    uint32 buttons = 0;
    // The kits' B_SHIFT_KEY, B_CONTROL_KEY and B_COMMAND_KEY.
    uint32 modifiers = 0;
};
