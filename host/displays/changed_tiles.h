#pragma once

#include <vector>

#include "displays/pixel_area.h"
#include "emulation/frame_buffer.h"

// Which parts of a frame buffer changed since they were last shown, found by
// comparing tiles against a copy of what was shown. At the default settings
// a frame changes a few per cent of the screen, and sending only that to the
// X server costs it far less than a whole window each tick.
class ChangedTiles {
public:

    // The areas of `pixels` that differ from what was shown, as few wide
    // strips; the copy then holds `pixels`. Everything counts as changed
    // after a change of size or format.
    const std::vector<PixelArea>& update(const emulation::FrameBuffer& pixels);

private:
    // Marks the tiles of the band of rows from y that differ from the copy.
    void mark_band(const emulation::FrameBuffer& pixels, int32 y, int32 height);
    void keep_tile(const emulation::FrameBuffer& pixels, int32 x, int32 y, int32 width, int32 height);

    std::vector<uint8> fShown;
    int32 fWidth = 0;
    int32 fHeight = 0;
    color_space fFormat = B_NO_COLOR_SPACE;
    int32 fRowBytes = 0;
    std::vector<PixelArea> fAreas;
    std::vector<bool> fMarked; // one a tile of the band being compared
};
