#pragma once

#include <vector>

#include <InterfaceDefs.h>
#include <Message.h>
#include <Rect.h>
#include <Window.h>

#include "display.h"

// How the host drives a window of the kits. The host's loop owns the thread:
// it posts input to the window, then runs a pass, which hands every queued
// message to its handler (the panel's control messages among them) and draws
// what was invalidated, all on the calling thread.
namespace emulation {

// The window's views draw into `display`, the window's top-left pixel on the
// display's, and all of the window is drawn on the next pass. A null display
// shows it nowhere.
void show(BWindow& window, Display* display);

// One pass, under the window's lock. Returns the rectangles drawn, in the
// window's coordinates.
std::vector<BRect> update(BWindow& window);

// Input as the window expects it: `where` in the window's coordinates.
BMessage mouse_message(uint32 what, BPoint where, uint32 buttons = B_PRIMARY_MOUSE_BUTTON, uint32 modifiers = 0);
// `bytes` is the key's UTF-8 text or one of the key bytes (B_TAB, B_ESCAPE,
// B_LEFT_ARROW, ...).
BMessage key_message(uint32 what, const char* bytes, uint32 modifiers = 0);

} // namespace emulation
