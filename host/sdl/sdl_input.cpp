/*
 * Turns an SDL event into a kits message by way of the host's InputEvent.
 */
#include "sdl/sdl_input.h"

#include "configure/kits_input.h"
#include "sdl/sdl_input_event.h"

std::optional<BMessage> kits_input(const SDL_Event& event)
{
    const std::optional<InputEvent> in = input_event(event);
    return in ? kits_input(*in) : std::nullopt;
}
