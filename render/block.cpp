#include "block.h"

#include <cassert>
#include <cstring>

int32 encode_pixel(const ColorTables& t, color_space format, Rgb c, uint8* out)
{
    switch (format) {
    case B_RGB32:
    case B_RGBA32:
        out[0] = c.blue;
        out[1] = c.green;
        out[2] = c.red;
        out[3] = 0;
        return 4;
    case B_RGB24:
        out[0] = c.blue;
        out[1] = c.green;
        out[2] = c.red;
        return 3;
    case B_RGB16:
        out[0] = t.blue_lo[c.blue] | t.green16_lo[c.green];
        out[1] = t.red16_hi[c.red] | t.green16_hi[c.green];
        return 2;
    case B_RGB15:
    case B_RGBA15:
        out[0] = t.blue_lo[c.blue] | t.green15_lo[c.green];
        out[1] = t.red15_hi[c.red] | t.green15_hi[c.green];
        return 2;
    default:
        return 0;
    }
}

namespace {

// Fixed-size copies, so that each pixel store is a single move.
template <size_t bytes> void repeat_pixel(uint8* row, const uint8* pixel, int32 count)
{
    for (int32 i = 0; i < count; i++)
        std::memcpy(row + i * int32(bytes), pixel, bytes);
}

} // namespace

namespace {

[[maybe_unused]] bool inside_window(const BlockWriter& w, const uint8* address)
{
    if (w.window_bits == nullptr)
        return true;
    const intptr_t offset = address - w.window_bits;
    if (offset < 0)
        return false;
    const intptr_t row = offset / w.bytes_per_row;
    const intptr_t column = offset % w.bytes_per_row;
    return column + intptr_t(w.block_w) * w.pixel_size <= w.window_row_bytes && row + w.block_h <= w.window_rows;
}

} // namespace

void fill_block(const BlockWriter& w, uint8* address, Rgb color)
{
    if (w.block_w <= 0 || w.block_h <= 0)
        return;
    assert(inside_window(w, address) && "block outside the frame buffer's window");
    uint8 pixel[4];
    encode_pixel(*w.tables, w.format, color, pixel);
    // A 4-byte pixel's fourth byte is 0, as the zero-filled scratch row holds.
    switch (w.pixel_size) {
    case 4:
        repeat_pixel<4>(w.scratch_row, pixel, w.block_w);
        break;
    case 3:
        repeat_pixel<3>(w.scratch_row, pixel, w.block_w);
        break;
    default:
        repeat_pixel<2>(w.scratch_row, pixel, w.block_w);
        break;
    }
    const size_t row_bytes = static_cast<size_t>(w.block_w * w.pixel_size);
    for (int32 r = 0; r < w.block_h; r++)
        std::memcpy(address + intptr_t(r) * w.bytes_per_row, w.scratch_row, row_bytes);
}
