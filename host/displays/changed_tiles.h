#pragma once

#include <optional>
#include <vector>

#include "emulation/frame_buffer.h"

// What changed in a frame since the last one presented: the frame is compared
// with a copy of what was presented, tile by tile, and the copy brought up to
// date. A saver changes a few per cent of its screen per frame at the
// default settings; uploading only those tiles costs the X server far less
// than the whole window.
class ChangedTiles {
public:
    static constexpr int32 tile_width = 64;
    static constexpr int32 tile_height = 16;

    // The changed areas, in whole tiles cut to the frame, runs of changed
    // tiles in a row of tiles merged into one. All of the frame the first
    // time, after forget(), and when its layout changed.
    const std::vector<clipping_rect>& collect(const emulation::FrameBuffer& frame);
    void forget() { fPresented.reset(); }

private:
    size_t span_bytes(clipping_rect tile) const;
    uint8* span(const emulation::FrameBuffer& frame, clipping_rect tile, int32 y) const;
    // The rows from top to bottom that differ from what was presented.
    void find_changed_rows(const emulation::FrameBuffer& frame, int32 top, int32 bottom);
    bool tile_changed(const emulation::FrameBuffer& frame, clipping_rect tile) const;
    void keep_tile(const emulation::FrameBuffer& frame, clipping_rect tile);

    std::optional<emulation::FrameBuffer> fPresented;
    std::vector<clipping_rect> fChanged;
    std::vector<int32> fChangedRows; // of the row of tiles being compared
    int32 fPixelSize = 0;
};
