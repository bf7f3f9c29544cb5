#include "tile_grid.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace emulation {

namespace {

int32 shift_for(int32 side) { return std::has_single_bit(uint32(side)) ? std::countr_zero(uint32(side)) : -1; }

} // namespace

TileGrid::TileGrid(int32 width, int32 height, int32 tile_width, int32 tile_height)
    : fWidth(width), fHeight(height), fTileWidth(tile_width), fTileHeight(tile_height),
      fColumns((width + tile_width - 1) / tile_width), fColumnShift(shift_for(tile_width)),
      fRowShift(shift_for(tile_height)), fMarked(size_t(fColumns) * size_t((height + tile_height - 1) / tile_height), 0)
{
}

// A run just below one of the row above with the same ends lengthens it.
void TileGrid::add_run(clipping_rect run, size_t from)
{
    for (size_t i = from; i < fTaken.size(); i++) {
        clipping_rect& above = fTaken[i];
        if (above.left == run.left && above.right == run.right && above.bottom + 1 == run.top) {
            above.bottom = run.bottom;
            return;
        }
    }
    fTaken.push_back(run);
}

void TileGrid::MarkAll()
{
    std::fill(fMarked.begin(), fMarked.end(), uint8(1));
    fAny = true;
}

const std::vector<clipping_rect>& TileGrid::Take(int32 bridged)
{
    fTaken.clear();
    if (TakeFill())
        MarkAll();
    if (!fAny)
        return fTaken;
    const int32 rows = int32(fMarked.size()) / fColumns;
    // Runs that reach down to the row above, so far: those a run may lengthen.
    size_t open_from = 0;
    for (int32 row = 0; row < rows; row++) {
        const int32 top = row * fTileHeight;
        const int32 bottom = std::min(top + fTileHeight, fHeight) - 1;
        uint8* marked = fMarked.data() + size_t(row) * size_t(fColumns);
        for (int32 column = 0; column < fColumns;) {
            // Most tiles are unmarked, and a mark is a 1: the library's
            // search passes them many at a time.
            const void* next = std::memchr(marked + column, 1, size_t(fColumns - column));
            if (next == nullptr)
                break;
            column = int32(static_cast<const uint8*>(next) - marked);
            const int32 first = column;
            int32 end = column; // past the run's last marked tile
            for (int32 gap = 0; column < fColumns && gap <= bridged; column++) {
                if (marked[column]) {
                    gap = 0;
                    end = column + 1;
                } else {
                    gap++;
                }
            }
            std::fill(marked + first, marked + end, uint8(0));
            column = end;
            add_run(clipping_rect { first * fTileWidth, top, std::min(end * fTileWidth, fWidth) - 1, bottom },
                open_from);
        }
        // Rectangles that ended above this row can grow no more.
        while (open_from < fTaken.size() && fTaken[open_from].bottom < top)
            open_from++;
    }
    fAny = false;
    return fTaken;
}

} // namespace emulation
