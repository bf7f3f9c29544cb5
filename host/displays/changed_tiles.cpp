#include "displays/changed_tiles.h"

#include <algorithm>
#include <cstring>

#include "emulation/pixel_codec.h"

namespace {

constexpr int32 tile_width = 64;
constexpr int32 tile_height = 16;

} // namespace

void ChangedTiles::mark_band(const emulation::FrameBuffer& pixels, int32 y, int32 height)
{
    const int32 size = emulation::pixel_size(fFormat);
    std::fill(fMarked.begin(), fMarked.end(), false);
    for (int32 row = y; row < y + height; row++) {
        const uint8* now = pixels.RowAt(row);
        const uint8* shown = fShown.data() + size_t(row) * fRowBytes;
        // Most rows are as they were: one comparison each.
        if (std::memcmp(now, shown, size_t(fRowBytes)) == 0)
            continue;
        for (size_t t = 0; t < fMarked.size(); t++) {
            const int32 x = int32(t) * tile_width;
            const size_t bytes = size_t(std::min(tile_width, fWidth - x)) * size;
            fMarked[t] = fMarked[t] || std::memcmp(now + x * size, shown + x * size, bytes) != 0;
        }
    }
}

void ChangedTiles::keep_tile(const emulation::FrameBuffer& pixels, int32 x, int32 y, int32 width, int32 height)
{
    const int32 size = emulation::pixel_size(fFormat);
    for (int32 row = y; row < y + height; row++)
        std::memcpy(fShown.data() + size_t(row) * fRowBytes + x * size, pixels.RowAt(row) + x * size,
            size_t(width) * size);
}

const std::vector<PixelArea>& ChangedTiles::update(const emulation::FrameBuffer& pixels)
{
    fAreas.clear();
    if (pixels.Width() != fWidth || pixels.Height() != fHeight || pixels.Format() != fFormat) {
        fWidth = pixels.Width();
        fHeight = pixels.Height();
        fFormat = pixels.Format();
        fRowBytes = fWidth * emulation::pixel_size(fFormat);
        fShown.assign(size_t(fRowBytes) * fHeight, 0);
        fMarked.assign(size_t((fWidth + tile_width - 1) / tile_width), false);
        keep_tile(pixels, 0, 0, fWidth, fHeight);
        fAreas.push_back({ 0, 0, fWidth, fHeight });
        return fAreas;
    }
    for (int32 y = 0; y < fHeight; y += tile_height) {
        const int32 height = std::min(tile_height, fHeight - y);
        mark_band(pixels, y, height);
        // Neighbouring changed tiles of a band go out as one strip.
        for (int32 x = 0; x < fWidth; x += tile_width) {
            const int32 width = std::min(tile_width, fWidth - x);
            if (!fMarked[x / tile_width])
                continue;
            keep_tile(pixels, x, y, width, height);
            PixelArea* last = fAreas.empty() ? nullptr : &fAreas.back();
            if (last != nullptr && last->y == y && last->x + last->width == x)
                last->width += width;
            else
                fAreas.push_back({ x, y, width, height });
        }
    }
    return fAreas;
}
