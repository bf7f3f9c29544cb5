/*
 * Translates SDL's mouse and keyboard events into the kits' input messages, mapping modifiers,
 * buttons and keys through small helpers. Events without a counterpart give no message, so the
 * caller can pass every event through.
 */
#include "configure/sdl_input.h"

#include <SDL.h>

#include <AppDefs.h>
#include <InterfaceDefs.h>

#include "emulation/window_host.h"

namespace {

uint32 kits_modifiers(Uint16 mod)
{
    uint32 out = 0;
    if (mod & KMOD_SHIFT)
        out |= B_SHIFT_KEY;
    if (mod & KMOD_CTRL)
        out |= B_CONTROL_KEY;
    // Alt acts as the kits' command key; other modifiers, such as Caps Lock, are left out.
    if (mod & KMOD_ALT)
        out |= B_COMMAND_KEY;
    return out;
}

uint32 kits_buttons(Uint32 state)
{
    uint32 out = 0;
    if (state & SDL_BUTTON_LMASK)
        out |= B_PRIMARY_MOUSE_BUTTON;
    // The bits cannot be copied across: SDL has middle as 2 and right as 4, the kits have
    // secondary as 2 and tertiary as 4.
    if (state & SDL_BUTTON_RMASK)
        out |= B_SECONDARY_MOUSE_BUTTON;
    if (state & SDL_BUTTON_MMASK)
        out |= B_TERTIARY_MOUSE_BUTTON;
    return out;
}

// The key's byte for the keys the controls use; 0 for others.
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
    // SDL names a letter key by its unshifted character, so Shift+A gives 'a' plus the shift
    // modifier. Space is handled above, and Delete, 0x7f, gives 0.
    default: return key >= 0x21 && key < 0x7f ? static_cast<char>(key) : 0;
    }
}

} // namespace

std::optional<BMessage> kits_input(const SDL_Event& e)
{
    switch (e.type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        if (e.button.button != SDL_BUTTON_LEFT)
            return std::nullopt;
        const uint32 what = e.type == SDL_MOUSEBUTTONDOWN ? B_MOUSE_DOWN : B_MOUSE_UP;
        return emulation::mouse_message(what, BPoint(float(e.button.x), float(e.button.y)), B_PRIMARY_MOUSE_BUTTON,
            kits_modifiers(SDL_GetModState()));
    }
    case SDL_MOUSEMOTION:
        // Motion carries the buttons held, which lets a control follow a drag, but no modifiers,
        // so those are asked of SDL.
        return emulation::mouse_message(B_MOUSE_MOVED, BPoint(float(e.motion.x), float(e.motion.y)),
            kits_buttons(e.motion.state), kits_modifiers(SDL_GetModState()));
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        // The second byte ends the string that key_message is given.
        const char bytes[2] = { key_byte(e.key.keysym.sym), 0 };
        if (bytes[0] == 0)
            return std::nullopt;
        return emulation::key_message(e.type == SDL_KEYDOWN ? B_KEY_DOWN : B_KEY_UP, bytes,
            kits_modifiers(e.key.keysym.mod));
    }
    default: return std::nullopt;
    }
}
