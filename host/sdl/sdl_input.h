#pragma once

#include <optional>

#include <Message.h>

union SDL_Event;

// The kits' input message for an SDL event of the window (see kits_input);
// none for events the kits do not take.
std::optional<BMessage> kits_input(const SDL_Event& event);
