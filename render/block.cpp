#include "block.h"

#include "block_rows.h"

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

template <int32 pixel_size, int32 block_w>
void write_rows(const BlockWriter& w, uint8* address, const RowPattern& p)
{
    const int32 bytes = (block_w > 0 ? block_w : w.block_w) * pixel_size;
    for (int32 r = 0; r < w.block_h; r++)
        write_row<pixel_size>(address + intptr_t(r) * w.bytes_per_row, bytes, p);
}

// The rows of a block; the widths of the common screen sizes (1024 to 3840
// pixels wide) each get their own fixed run of stores, any other width a loop.
template <int32 pixel_size> void write_block(const BlockWriter& w, uint8* address, const RowPattern& p)
{
    switch (w.block_w) {
    case 4: return write_rows<pixel_size, 4>(w, address, p);
    case 6: return write_rows<pixel_size, 6>(w, address, p);
    case 7: return write_rows<pixel_size, 7>(w, address, p);
    case 9: return write_rows<pixel_size, 9>(w, address, p);
    case 12: return write_rows<pixel_size, 12>(w, address, p);
    case 18: return write_rows<pixel_size, 18>(w, address, p);
    default: return write_rows<pixel_size, 0>(w, address, p);
    }
}

} // namespace

void fill_block(const BlockWriter& w, uint8* address, Rgb color)
{
    if (w.block_w <= 0 || w.block_h <= 0)
        return;
    uint8 pixel[4];
    encode_pixel(*w.tables, w.format, color, pixel);
    // The row is held in registers; the scratch row gets the same bytes, as
    // the frame's one buffer for a block's row.
    switch (w.pixel_size) {
    case 4: {
        const RowPattern p = row_pattern<4>(pixel);
        write_row<4>(w.scratch_row, w.block_w * 4, p);
        return write_block<4>(w, address, p);
    }
    case 3: {
        const RowPattern p = row_pattern<3>(pixel);
        write_row<3>(w.scratch_row, w.block_w * 3, p);
        return write_block<3>(w, address, p);
    }
    default: {
        const RowPattern p = row_pattern<2>(pixel);
        write_row<2>(w.scratch_row, w.block_w * 2, p);
        return write_block<2>(w, address, p);
    }
    }
}
