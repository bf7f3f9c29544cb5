#pragma once

#include <optional>
#include <vector>

#include "emulation/frame_buffer.h"
#include "emulation/tile_grid.h"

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
    void forget() { fStale = true; }
    // Whether the last collect compared, rather than taking a fresh copy.
    bool compared() const { return fCompared; }

private:
    void find_changed_tiles(const emulation::FrameBuffer& frame, int32 top, int32 bottom, size_t row_bytes);
    void keep_tile(const emulation::FrameBuffer& frame, clipping_rect tile);

    std::optional<emulation::FrameBuffer> fPresented;
    bool fStale = true;
    bool fCompared = false;
    std::optional<emulation::TileGrid> fGrid;
    std::vector<bool> fTileChanged; // in the row of tiles at hand
};
