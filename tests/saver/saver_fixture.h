#pragma once

#include <memory>

#include <Message.h>
#include <ScreenSaver.h>
#include <View.h>

#include "emulation/display.h"
#include "runner/saver_runner.h"

// A display in memory with the host's runner over it, as the host would
// start a saver on it.
struct SaverStage {
    emulation::Display display;
    const emulation::FrameBuffer& screen; // the display's pixels
    SaverRunner runner;
    BView& view;

    SaverStage(int32 width, int32 height, color_space format = B_RGB32)
        : display(width, height, format), screen(display.Pixels()), runner(display), view(runner.view())
    {
    }

    // Starts the saver with a fixed seed; with `direct`, hands it the frame
    // buffer `target` (the stage's own screen when null).
    void start(BScreenSaver& saver, unsigned seed, bool direct, const emulation::FrameBuffer* target = nullptr)
    {
        const bool own = direct && target == nullptr;
        runner.start(saver, seed, own ? FrameBufferAccess::direct : FrameBufferAccess::view_only);
        if (direct && !own)
            runner.connect(target->Describe(B_DIRECT_START));
    }

    void run(int32 first, int32 count)
    {
        for (int32 f = first; f < first + count; f++)
            runner.draw(f);
    }
};

inline bool all_black(const emulation::FrameBuffer& s)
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

inline int64 coloured_pixels(const emulation::FrameBuffer& s)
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
