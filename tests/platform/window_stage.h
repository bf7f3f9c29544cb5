#pragma once

#include <vector>

#include <AppDefs.h>
#include <Window.h>

#include "emulation/pixel_codec.h"
#include "emulation/window_host.h"

// A window of the kits shown on a small screen, driven as the host drives
// one: input posted to the window, then a pass on the test's thread.
struct WindowStage {
    emulation::Display display;
    emulation::FrameBuffer& screen; // the display's pixels
    BWindow window;

    explicit WindowStage(int32 width, int32 height, color_space format = B_RGB32)
        : display(width, height, format), screen(display.Pixels()),
          window(BRect(0, 0, width - 1, height - 1), "stage", B_TITLED_WINDOW, 0)
    {
        emulation::show(window, &display);
    }
    ~WindowStage() { emulation::show(window, nullptr); }

    std::vector<BRect> pass() { return emulation::update(window); }

    void post(const BMessage& message) { window.PostMessage(&message); }
    void press(BPoint where) { post(emulation::mouse_message(B_MOUSE_DOWN, where)); }
    void move(BPoint where) { post(emulation::mouse_message(B_MOUSE_MOVED, where)); }
    void release(BPoint where) { post(emulation::mouse_message(B_MOUSE_UP, where)); }
    void click(BPoint where)
    {
        press(where);
        release(where);
        pass();
    }
    void key(const char* bytes, uint32 modifiers = 0)
    {
        post(emulation::key_message(B_KEY_DOWN, bytes, modifiers));
        post(emulation::key_message(B_KEY_UP, bytes, modifiers));
        pass();
    }
};

// A colour as a screen of `format` shows it.
inline rgb_color shown(color_space format, rgb_color color)
{
    uint8 bytes[4];
    emulation::encode_pixel(format, color, bytes);
    return emulation::decode_pixel(format, bytes);
}
