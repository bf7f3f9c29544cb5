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

} // namespace

size_t ChangedTiles::span_bytes(clipping_rect tile) const
{
    return static_cast<size_t>(tile.right - tile.left + 1) * fPixelSize;
}

uint8* ChangedTiles::span(const emulation::FrameBuffer& frame, clipping_rect tile, int32 y) const
{
    return frame.RowAt(y) + int64(tile.left) * fPixelSize;
}

bool ChangedTiles::tile_changed(const emulation::FrameBuffer& frame, clipping_rect tile) const
{
    const size_t bytes = span_bytes(tile);
    for (const int32 y : fChangedRows) {
        if (std::memcmp(span(frame, tile, y), span(*fPresented, tile, y), bytes) != 0)
            return true;
    }
    return false;
}

void ChangedTiles::keep_tile(const emulation::FrameBuffer& frame, clipping_rect tile)
{
    const size_t bytes = span_bytes(tile);
    for (int32 y = tile.top; y <= tile.bottom; y++)
        std::memcpy(span(*fPresented, tile, y), span(frame, tile, y), bytes);
}

void ChangedTiles::find_changed_rows(const emulation::FrameBuffer& frame, int32 top, int32 bottom)
{
    const size_t bytes = size_t(frame.Width()) * fPixelSize;
    fChangedRows.clear();
    for (int32 y = top; y <= bottom; y++) {
        if (std::memcmp(frame.RowAt(y), fPresented->RowAt(y), bytes) != 0)
            fChangedRows.push_back(y);
    }
}

const std::vector<clipping_rect>& ChangedTiles::collect(const emulation::FrameBuffer& frame)
{
    fChanged.clear();
    if (!fPresented || !same_layout(*fPresented, frame)) {
        fPresented.emplace(emulation::FrameBuffer::CopyOf(frame));
        fChanged.push_back(clipping_rect { 0, 0, frame.Width() - 1, frame.Height() - 1 });
        return fChanged;
    }
    fPixelSize = emulation::pixel_size(frame.Format());
    for (int32 top = 0; top < frame.Height(); top += tile_height) {
        const int32 bottom = std::min(top + tile_height, frame.Height()) - 1;
        // Most rows are as they were: one comparison each, and the tiles are
        // compared only on the rows that changed.
        find_changed_rows(frame, top, bottom);
        if (fChangedRows.empty())
            continue;
        bool in_run = false;
        for (int32 left = 0; left < frame.Width(); left += tile_width) {
            const clipping_rect tile { left, top, std::min(left + tile_width, frame.Width()) - 1, bottom };
            if (!tile_changed(frame, tile)) {
                in_run = false;
                continue;
            }
            keep_tile(frame, tile);
            if (in_run)
                fChanged.back().right = tile.right;
            else
                fChanged.push_back(tile);
            in_run = true;
        }
    }
    return fChanged;
}
