#pragma once

#include <SupportDefs.h>

// The system's own messages: input that a window hands to its views, and
// the request to close a window.
enum : uint32 {
    B_KEY_DOWN = 0x5f4b5944,       // '_KYD'
    B_KEY_UP = 0x5f4b5955,         // '_KYU'
    B_MOUSE_DOWN = 0x5f4d444e,     // '_MDN'
    B_MOUSE_MOVED = 0x5f4d4d56,    // '_MMV'
    B_MOUSE_UP = 0x5f4d5550,       // '_MUP'
    B_QUIT_REQUESTED = 0x5f515251, // '_QRQ'
};
