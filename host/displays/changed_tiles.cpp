#include "displays/changed_tiles.h"

#include <algorithm>

#include "displays/span_hashes.h"
#include "emulation/pixel_codec.h"

// A changed row or span whose hash equals the one it had would go
// unpresented until its tile changes again. For XXH3 the odds of that are
// about 2^-64 each: at the default settings some 200 rows and 3,500 spans
// change a frame, 40 frames a second, which makes it once in four million
// years of running, and then one tile of a screen saver lags. A copy to
// compare against, exact, costs twice the frame's memory traffic on every
// frame.
void ChangedTiles::find_changed_tiles(const emulation::FrameBuffer& frame, int32 top, int32 bottom)
{
    const size_t pixel = emulation::pixel_size(frame.Format());
    const size_t row_bytes = size_t(frame.Width()) * pixel;
    fTileChanged.assign(fColumns, false);
    for (int32 y = top; y <= bottom; y++) {
        // Most rows are as they were: the hash of the whole row, at the
        // speed of long inputs, settles those.
        const uint64 row_hash = hash_row(frame.RowAt(y), row_bytes);
        if (row_hash == fPresentedRows[size_t(y)])
            continue;
        fPresentedRows[size_t(y)] = row_hash;
        hash_spans(frame.RowAt(y), row_bytes, size_t(tile_width) * pixel, fRowHashes.data());
        uint64* presented = &fPresented[size_t(y) * fColumns];
        for (size_t t = 0; t < fColumns; t++) {
            if (presented[t] != fRowHashes[t]) {
                presented[t] = fRowHashes[t];
                fTileChanged[t] = true;
            }
        }
    }
}

const std::vector<clipping_rect>& ChangedTiles::collect(const emulation::FrameBuffer& frame)
{
    const Layout layout { frame.Width(), frame.Height(), frame.Format(), frame.BytesPerRow() };
    if (fLayout != layout) {
        fLayout = layout;
        fGrid.emplace(frame.Width(), frame.Height(), tile_width, tile_height);
        fColumns = size_t((frame.Width() + tile_width - 1) / tile_width);
        fPresented.assign(fColumns * size_t(frame.Height()), 0);
        fPresentedRows.assign(size_t(frame.Height()), 0);
        fRowHashes.resize(fColumns);
        fStale = true;
    }
    // A fresh start hashes the frame too, for the next one to compare with.
    fCompared = !fStale;
    for (int32 top = 0; top < frame.Height(); top += tile_height) {
        const int32 bottom = std::min(top + tile_height, frame.Height()) - 1;
        find_changed_tiles(frame, top, bottom);
        for (size_t t = 0; t < fColumns && !fStale; t++) {
            if (!fTileChanged[t])
                continue;
            const int32 left = int32(t) * tile_width;
            fGrid->Mark(clipping_rect { left, top, std::min(left + tile_width, frame.Width()) - 1, bottom });
        }
    }
    if (fStale)
        fGrid->MarkAll();
    fStale = false;
    return fGrid->Take();
}
