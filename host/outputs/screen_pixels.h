#pragma once

#include <vector>

#include <SupportDefs.h>

#include "emulation/frame_buffer.h"

// Reads a screen's pixels as 0xffRRGGBB words, each channel widened to 8 bits
// exactly as the frame buffer reads it back (decode_pixel), a row at a time.
class ScreenPixels {
public:
    explicit ScreenPixels(color_space format);

    // `out` holds the screen's width.
    void read_row(const emulation::FrameBuffer& screen, int32 y, uint32* out) const;

private:
    color_space fFormat;
    int32 fPixelSize;
    // Every 16-bit pixel decoded once, so that no widening rule is repeated
    // here.
    std::vector<uint32> fWide;
};
