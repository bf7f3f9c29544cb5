/*
 * Turns a neutral InputEvent into the message the kits' controls expect, picked by its kind. An
 * event the controls have no use for gives nullopt, which callers must test before posting.
 */
#include "configure/kits_input.h"

#include <AppDefs.h>
#include <InterfaceDefs.h>

#include "emulation/window_host.h"

std::optional<BMessage> kits_input(const InputEvent& e)
{
    switch (e.kind) {
    case InputEvent::Kind::button_down:
    case InputEvent::Kind::button_up: {
        // The controls answer the primary button alone.
        if (e.buttons != B_PRIMARY_MOUSE_BUTTON)
            return std::nullopt;
        const uint32 what = e.kind == InputEvent::Kind::button_down ? B_MOUSE_DOWN : B_MOUSE_UP;
        return emulation::mouse_message(what, BPoint(float(e.x), float(e.y)), B_PRIMARY_MOUSE_BUTTON, e.modifiers);
    }
    case InputEvent::Kind::motion:
        // Motion carries the whole mask of buttons held, so a drag with a secondary button still
        // gets through.
        return emulation::mouse_message(B_MOUSE_MOVED, BPoint(float(e.x), float(e.y)), e.buttons, e.modifiers);
    case InputEvent::Kind::key_down:
    case InputEvent::Kind::key_up: {
        // The key byte goes out as a zero-terminated string, so 'q' becomes { 'q', 0 }. A zero
        // byte means no key.
        const char bytes[2] = { e.key, 0 };
        if (bytes[0] == 0)
            return std::nullopt;
        return emulation::key_message(e.kind == InputEvent::Kind::key_down ? B_KEY_DOWN : B_KEY_UP, bytes, e.modifiers);
    }
    case InputEvent::Kind::close: return std::nullopt;
    }
    return std::nullopt;
}
