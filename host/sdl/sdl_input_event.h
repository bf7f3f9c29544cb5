#pragma once

#include <optional>

#include "display/input_event.h"

union SDL_Event;

// What an SDL event of a window says of its user; none for the events that
// are not input (exposure, focus, size).
std::optional<InputEvent> input_event(const SDL_Event& event);
