#pragma once

#include <cassert>

#include <GraphicsDefs.h>

#include "block_rows.h"
#include "color_tables.h"
#include "spark.h"

// Writes one pixel of `format` to `out`; returns its size in bytes (0 for a
// format direct drawing does not support).
inline int32 encode_pixel(const ColorTables& t, color_space format, Rgb c, uint8* out)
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

// What a direct frame writes blocks with.
struct BlockWriter {
    const ColorTables* tables;
    color_space format;
    int32 pixel_size;
    int32 bytes_per_row;
    int32 block_w;
    int32 block_h;
    uint8* scratch_row; // block_w * 4 bytes, zero at the start of the frame
    // The window in the frame buffer, for debug builds to check that every
    // block lies inside: its top-left pixel, the bytes of its rows and their
    // number. Null: unchecked.
    const uint8* window_bits = nullptr;
    int32 window_row_bytes = 0;
    int32 window_rows = 0;
};

// A block_w x block_h block whose top-left pixel is at `address`.
// Callers must do clipping and hold direct_lock.
void fill_block(const BlockWriter& writer, uint8* address, Rgb color);

// Whether the block at `address` lies inside the writer's window; debug
// builds check every block.
[[maybe_unused]] inline bool inside_window(const BlockWriter& w, const uint8* address)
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

// fill_block for a writer whose pixel size is `pixel_size` and whose block
// width is `block_w` (0: any), for loops that write many blocks. The pixel is
// encoded once; the scratch row takes the block's row, and each of the
// block's rows is a fixed run of stores of it. Blocks must not be empty.
template <int32 pixel_size, int32 block_w>
inline void fill_block_as(const BlockWriter& w, uint8* address, Rgb color)
{
    assert(inside_window(w, address) && "block outside the frame buffer's window");
    uint8 pixel[4] = {};
    encode_pixel(*w.tables, w.format, color, pixel);
    const RowPattern p = row_pattern<pixel_size>(pixel);
    const int32 bytes = (block_w > 0 ? block_w : w.block_w) * pixel_size;
    write_row<pixel_size>(w.scratch_row, bytes, p);
    for (int32 r = 0; r < w.block_h; r++)
        write_row<pixel_size>(address + intptr_t(r) * w.bytes_per_row, bytes, p);
}

// Calls f.template operator()<pixel_size, block_w>() with the block width
// as a constant for the widths of the common screen sizes (1024 to 3840
// pixels wide), and 0 for any other.
template <typename F> inline decltype(auto) with_block_shape(int32 pixel_size, int32 block_w, F&& f)
{
    const auto width = [&]<int32 size>() -> decltype(auto) {
        switch (block_w) {
        case 4: return f.template operator()<size, 4>();
        case 6: return f.template operator()<size, 6>();
        case 7: return f.template operator()<size, 7>();
        case 9: return f.template operator()<size, 9>();
        case 12: return f.template operator()<size, 12>();
        case 18: return f.template operator()<size, 18>();
        default: return f.template operator()<size, 0>();
        }
    };
    switch (pixel_size) {
    case 4: return width.template operator()<4>();
    case 3: return width.template operator()<3>();
    default: return width.template operator()<2>();
    }
}
