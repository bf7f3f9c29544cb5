#include "displays/changed_tiles.h"

#include <algorithm>
#include <cstring>

#include "emulation/pixel_codec.h"

namespace {

bool same_layout(const emulation::FrameBuffer& a, const emulation::FrameBuffer& b)
{
    return a.Width() == b.Width() && a.Height() == b.Height() && a.Format() == b.Format()
        && a.BytesPerRow() == b.BytesPerRow();
}

size_t span_bytes(const emulation::FrameBuffer& frame, clipping_rect tile)
{
    return static_cast<size_t>(tile.right - tile.left + 1) * emulation::pixel_size(frame.Format());
}

uint8* span(const emulation::FrameBuffer& frame, clipping_rect tile, int32 y)
{
    return frame.RowAt(y) + int64(tile.left) * emulation::pixel_size(frame.Format());
}

} // namespace

// Most rows of a frame are as they were: one comparison of the whole row
// settles those, and only a row that differs is looked at tile by tile.
void ChangedTiles::find_changed_tiles(const emulation::FrameBuffer& frame, int32 top, int32 bottom,
    size_t row_bytes)
{
    const int32 columns = (frame.Width() + tile_width - 1) / tile_width;
    fTileChanged.assign(size_t(columns), false);
    for (int32 y = top; y <= bottom; y++) {
        if (std::memcmp(frame.RowAt(y), fPresented->RowAt(y), row_bytes) == 0)
            continue;
        for (int32 t = 0; t < columns; t++) {
            if (fTileChanged[size_t(t)])
                continue;
            const clipping_rect tile { t * tile_width, y, std::min((t + 1) * tile_width, frame.Width()) - 1, y };
            fTileChanged[size_t(t)]
                = std::memcmp(span(frame, tile, y), span(*fPresented, tile, y), span_bytes(frame, tile)) != 0;
        }
    }
}

void ChangedTiles::keep_tile(const emulation::FrameBuffer& frame, clipping_rect tile)
{
    const size_t bytes = span_bytes(frame, tile);
    for (int32 y = tile.top; y <= tile.bottom; y++)
        std::memcpy(span(*fPresented, tile, y), span(frame, tile, y), bytes);
}

const std::vector<clipping_rect>& ChangedTiles::collect(const emulation::FrameBuffer& frame)
{
    if (!fPresented || !same_layout(*fPresented, frame)) {
        fPresented.emplace(emulation::FrameBuffer::CopyOf(frame));
        fGrid.emplace(frame.Width(), frame.Height(), tile_width, tile_height);
        fStale = true;
    } else if (fStale) {
        std::memcpy(fPresented->Bits(), frame.Bits(), frame.SizeInBytes());
    }
    fCompared = !fStale;
    if (fStale) {
        fStale = false;
        fGrid->MarkAll();
        return fGrid->Take();
    }
    const size_t row_bytes = span_bytes(frame, clipping_rect { 0, 0, frame.Width() - 1, 0 });
    for (int32 top = 0; top < frame.Height(); top += tile_height) {
        const int32 bottom = std::min(top + tile_height, frame.Height()) - 1;
        find_changed_tiles(frame, top, bottom, row_bytes);
        for (size_t t = 0; t < fTileChanged.size(); t++) {
            if (!fTileChanged[t])
                continue;
            const int32 left = int32(t) * tile_width;
            const clipping_rect tile { left, top, std::min(left + tile_width, frame.Width()) - 1, bottom };
            keep_tile(frame, tile);
            fGrid->Mark(tile);
        }
    }
    return fGrid->Take();
}
