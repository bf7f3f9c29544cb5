#pragma once

#include <vector>

#include <GraphicsDefs.h>

namespace emulation {

// A frame cut into tiles, some of them marked: where a display was drawn on
// since the host last presented it, or where a frame changed.
class TileGrid {
public:
    // Tiles of tile_width x tile_height pixels over width x height, the last
    // column and row cut to the frame; none marked.
    TileGrid(int32 width, int32 height, int32 tile_width, int32 tile_height);

    // Marks every tile that `area` touches; `area` lies within the frame.
    void Mark(clipping_rect area);
    void MarkAll();
    // The marked tiles as rectangles: runs of them in a row of tiles merged,
    // and a run lengthened down while the row below has the same run; top to
    // bottom. Then no tile is marked.
    const std::vector<clipping_rect>& Take();

    int32 Width() const { return fWidth; }
    int32 Height() const { return fHeight; }
    int32 TileWidth() const { return fTileWidth; }
    int32 TileHeight() const { return fTileHeight; }

private:
    void add_run(clipping_rect run, size_t from);

    int32 fWidth;
    int32 fHeight;
    int32 fTileWidth;
    int32 fTileHeight;
    int32 fColumns;
    std::vector<bool> fMarked; // row of tiles by row
    bool fAny = false;
    std::vector<clipping_rect> fTaken;
};

} // namespace emulation
