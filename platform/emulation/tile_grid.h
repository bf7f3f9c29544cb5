#pragma once

#include <cstring>
#include <optional>
#include <utility>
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
    // Inline: every fill of a tracked display marks.
    [[gnu::always_inline]] void Mark(clipping_rect a)
    {
        if (a.left > a.right || a.top > a.bottom)
            return;
        fBlank = false;
        const int32 first_row = row_of(a.top);
        const int32 last_row = row_of(a.bottom);
        const int32 first_column = column_of(a.left);
        const int32 last_column = column_of(a.right);
        for (int32 row = first_row; row <= last_row; row++) {
            uint8* marked = fMarked.data() + size_t(row) * size_t(fColumns);
            // A small fill's one or two tiles as two stores: a loop becomes
            // a call to memset, which costs more than the fill's own stores.
            if (last_column - first_column <= 1) {
                marked[first_column] = 1;
                marked[last_column] = 1;
            } else {
                std::memset(marked + first_column, 1, size_t(last_column) - size_t(first_column) + 1);
            }
        }
        fAny = true;
    }
    void MarkAll();
    // The whole frame filled with `color`, whose pixels are all zero bytes
    // where `zero`: what was marked before is under it. A host that can show
    // a fill as such takes it with TakeFill before Take; for any other, Take
    // has every tile marked. Returns whether the frame holds that fill
    // already, blank (see SetBlank) and `zero`: its stores can be left out.
    bool MarkFilled(rgb_color color, bool zero)
    {
        std::memset(fMarked.data(), 0, fMarked.size());
        fAny = false;
        fFill = color;
        const bool held = fBlank && zero;
        fBlank = zero;
        return held;
    }
    // Every byte of the frame is zero, as new memory is, and stays so until
    // something is drawn: a fill of zero bytes over it writes nothing, and
    // memory a saver's clear would write all of is only touched where its
    // blocks are.
    void SetBlank() { fBlank = true; }
    // The colour of a fill of the whole frame since the last Take, if any;
    // then Take has only the tiles marked since that fill.
    std::optional<rgb_color> TakeFill() { return std::exchange(fFill, std::nullopt); }
    // The marked tiles as rectangles: runs of them in a row of tiles merged,
    // and a run lengthened down while the row below has the same run; top to
    // bottom. Then no tile is marked. A run goes on over at most `bridged`
    // unmarked tiles to the next marked one: where one area costs less to
    // show than two, unmarked tiles between are worth taking with them.
    const std::vector<clipping_rect>& Take(int32 bridged = 0);

    int32 Width() const { return fWidth; }
    int32 Height() const { return fHeight; }
    int32 TileWidth() const { return fTileWidth; }
    int32 TileHeight() const { return fTileHeight; }

private:
    // Tiles whose side is a power of two are found by a shift, others by a
    // division.
    int32 column_of(int32 x) const { return fColumnShift >= 0 ? x >> fColumnShift : x / fTileWidth; }
    int32 row_of(int32 y) const { return fRowShift >= 0 ? y >> fRowShift : y / fTileHeight; }
    void add_run(clipping_rect run, size_t from);

    int32 fWidth;
    int32 fHeight;
    int32 fTileWidth;
    int32 fTileHeight;
    int32 fColumns;
    int32 fColumnShift;         // log2 of the tile width, or -1
    int32 fRowShift;            // log2 of the tile height, or -1
    std::vector<uint8> fMarked; // row of tiles by row
    bool fAny = false;
    bool fBlank = false; // every byte of the frame zero
    std::optional<rgb_color> fFill;
    std::vector<clipping_rect> fTaken;
};

} // namespace emulation
