#pragma once

#include <optional>

#include <Message.h>

#include "display/input_event.h"

// The kits' input message for what the window's user did (B_MOUSE_DOWN,
// B_MOUSE_MOVED, B_MOUSE_UP, B_KEY_DOWN, B_KEY_UP), where in the window's
// coordinates; none for what the kits' controls do not take.
std::optional<BMessage> kits_input(const InputEvent& event);
