#pragma once

#include <optional>

#include <Message.h>

union SDL_Event;

// The kits' input message for an SDL event of the window (B_MOUSE_DOWN,
// B_MOUSE_MOVED, B_MOUSE_UP, B_KEY_DOWN, B_KEY_UP), where in the window's
// coordinates; none for events the kits do not take.
std::optional<BMessage> kits_input(const SDL_Event& event);
