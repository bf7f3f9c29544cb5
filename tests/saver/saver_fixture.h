#pragma once

#include <cstdlib>
#include <memory>

#include <Message.h>
#include <ScreenSaver.h>
#include <View.h>

#include "emulation/soft_screen.h"

// A screen, a view over it and the frame-buffer description of some memory,
// as a host would hand them to a saver.
struct SaverStage {
    emulation::SoftScreen screen;
    BView view;

    SaverStage(int32 width, int32 height, color_space format = B_RGB32)
        : screen(width, height, format), view(BRect(0, 0, width - 1, height - 1), "saver", B_FOLLOW_ALL, B_WILL_DRAW)
    {
        emulation::attach(&view, &screen);
    }
    ~SaverStage() { emulation::attach(&view, nullptr); }

    // Starts the saver with a fixed seed; with `direct`, hands it the frame
    // buffer `target` (the stage's own screen when null).
    void start(BScreenSaver& saver, unsigned seed, bool direct,
        emulation::SoftScreen* target = nullptr)
    {
        saver.StartSaver(&view, false);
        std::srand(seed);
        if (direct) {
            direct_buffer_info info = (target ? *target : screen).Describe(B_DIRECT_START);
            saver.DirectConnected(&info);
        }
    }

    void run(BScreenSaver& saver, int32 first, int32 count)
    {
        for (int32 f = first; f < first + count; f++)
            saver.Draw(&view, f);
    }
};

inline bool all_black(const emulation::SoftScreen& s)
{
    for (int32 y = 0; y < s.Height(); y++) {
        for (int32 x = 0; x < s.Width(); x++) {
            const rgb_color c = s.PixelAt(x, y);
            if (c.red != 0 || c.green != 0 || c.blue != 0)
                return false;
        }
    }
    return true;
}

inline int64 coloured_pixels(const emulation::SoftScreen& s)
{
    int64 count = 0;
    for (int32 y = 0; y < s.Height(); y++) {
        for (int32 x = 0; x < s.Width(); x++) {
            const rgb_color c = s.PixelAt(x, y);
            count += c.red != 0 || c.green != 0 || c.blue != 0;
        }
    }
    return count;
}
