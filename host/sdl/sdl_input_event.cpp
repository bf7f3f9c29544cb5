/*
 * Translates SDL events into the host's InputEvent, with keys, buttons and modifiers in the kits'
 * terms. input_event() picks the kind from the event's type and fills in the fields that go with
 * it, through the helpers before it. No state is kept between calls, but mouse events also read
 * SDL's current modifier state.
 */
#include "sdl/sdl_input_event.h"

#include <SDL.h>

#include <InterfaceDefs.h>

namespace {

// SDL's masks cover the left and right key alike. Alt becomes the kits' command key, and lock keys
// are dropped.
uint32 kits_modifiers(Uint16 mod)
{
    uint32 out = 0;
    if (mod & KMOD_SHIFT)
        out |= B_SHIFT_KEY;
    if (mod & KMOD_CTRL)
        out |= B_CONTROL_KEY;
    if (mod & KMOD_ALT)
        out |= B_COMMAND_KEY;
    return out;
}

uint32 kits_buttons(Uint32 state)
{
    uint32 out = 0;
    if (state & SDL_BUTTON_LMASK)
        out |= B_PRIMARY_MOUSE_BUTTON;
    if (state & SDL_BUTTON_RMASK)
        out |= B_SECONDARY_MOUSE_BUTTON;
    if (state & SDL_BUTTON_MMASK)
        out |= B_TERTIARY_MOUSE_BUTTON;
    return out;
}

// A button event names one button by number, where motion carries a mask of those held; an extra
// button gives 0.
uint32 kits_button(Uint8 button)
{
    switch (button) {
    case SDL_BUTTON_LEFT: return B_PRIMARY_MOUSE_BUTTON;
    case SDL_BUTTON_RIGHT: return B_SECONDARY_MOUSE_BUTTON;
    case SDL_BUTTON_MIDDLE: return B_TERTIARY_MOUSE_BUTTON;
    default: return 0;
    }
}

// SDL's key codes are the unshifted key: printable ones their own ASCII.
char key_byte(SDL_Keycode key)
{
    switch (key) {
    case SDLK_TAB: return B_TAB;
    case SDLK_SPACE: return B_SPACE;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return B_ENTER;
    case SDLK_ESCAPE: return B_ESCAPE;
    case SDLK_BACKSPACE: return B_BACKSPACE;
    case SDLK_LEFT: return B_LEFT_ARROW;
    case SDLK_RIGHT: return B_RIGHT_ARROW;
    case SDLK_UP: return B_UP_ARROW;
    case SDLK_DOWN: return B_DOWN_ARROW;
    case SDLK_HOME: return B_HOME;
    case SDLK_END: return B_END;
    case SDLK_PAGEUP: return B_PAGE_UP;
    case SDLK_PAGEDOWN: return B_PAGE_DOWN;
    // Shift does not change the byte: Shift+A gives 'a', with the shift in the modifiers. Delete
    // (0x7f), function keys and letters beyond ASCII give 0, so only the scancode tells them
    // apart.
    default: return key >= 0x21 && key < 0x7f ? static_cast<char>(key) : 0;
    }
}

} // namespace

std::optional<InputEvent> input_event(const SDL_Event& e)
{
    InputEvent in;
    switch (e.type) {
    case SDL_QUIT: in.kind = InputEvent::Kind::close; return in;
    case SDL_WINDOWEVENT:
        if (e.window.event != SDL_WINDOWEVENT_CLOSE)
            return std::nullopt;
        in.kind = InputEvent::Kind::close;
        return in;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        in.kind = e.type == SDL_KEYDOWN ? InputEvent::Kind::key_down : InputEvent::Kind::key_up;
        in.scancode = e.key.keysym.scancode;
        in.key = key_byte(e.key.keysym.sym);
        in.repeat = e.key.repeat != 0;
        in.modifiers = kits_modifiers(e.key.keysym.mod);
        return in;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        in.kind = e.type == SDL_MOUSEBUTTONDOWN ? InputEvent::Kind::button_down : InputEvent::Kind::button_up;
        in.x = e.button.x;
        in.y = e.button.y;
        in.buttons = kits_button(e.button.button);
        // SDL's mouse events carry no modifiers, so these are the ones in force when the event is
        // read.
        in.modifiers = kits_modifiers(SDL_GetModState());
        return in;
    case SDL_MOUSEMOTION:
        in.kind = InputEvent::Kind::motion;
        in.x = e.motion.x;
        in.y = e.motion.y;
        in.buttons = kits_buttons(e.motion.state);
        in.modifiers = kits_modifiers(SDL_GetModState());
        return in;
    default: return std::nullopt;
    }
}
