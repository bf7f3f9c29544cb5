/*
 * Lets a host loop drive a window by hand and builds the input messages it posts. A display is set
 * under the window's lock, and a pass first dispatches queued messages, then draws under that
 * lock.
 */
#include "window_host.h"

#include <AppDefs.h>
#include <InterfaceDefs.h>
#include <View.h>

namespace emulation {

void show(BWindow& window, Display* display)
{
    window.Lock();
    window.set_display(display);
    window.Unlock();
}

std::vector<BRect> update(BWindow& window)
{
    // Dispatching comes first, so what a handler invalidates is drawn in this same pass.
    window.DispatchPending();
    window.Lock();
    std::vector<BRect> drawn = window.draw_invalid();
    window.Unlock();
    return drawn;
}

BMessage mouse_message(uint32 what, BPoint where, uint32 buttons, uint32 modifiers)
{
    BMessage message(what);
    message.AddPoint("where", where);
    // A release reports no button held, whatever the caller passed.
    message.AddInt32("buttons", static_cast<int32>(what == B_MOUSE_UP ? 0 : buttons));
    message.AddInt32("modifiers", static_cast<int32>(modifiers));
    if (what == B_MOUSE_DOWN)
        message.AddInt32("clicks", 1);
    return message;
}

BMessage key_message(uint32 what, const char* bytes, uint32 modifiers)
{
    BMessage message(what);
    message.AddString("bytes", bytes);
    // The first byte is taken as unsigned: 0xC3 gives 195, not a negative number.
    message.AddInt32("raw_char", static_cast<uint8>(bytes[0]));
    message.AddInt32("modifiers", static_cast<int32>(modifiers));
    return message;
}

} // namespace emulation
