#pragma once

#include <cassert>

#include <GraphicsDefs.h>

#include "block_rows.h"
#include "color_tables.h"
#include "pixel_format.h"
#include "spark.h"

// The pixels of one format as words, each pixel's bytes in memory order from
// the word's low end: the format's tables are picked once, for walks that
// encode many pixels of it.
class PixelWords {
public:
    // Every format gets tables, so that no word is ever read through a null
    // one; only the 2-byte formats use them.
    PixelWords(const ColorTables& t, color_space format)
    {
        if (format == B_RGB15 || format == B_RGBA15)
            set_tables(t.blue_lo, t.green15_lo, t.red15_hi, t.green15_hi);
        else
            set_tables(t.blue_lo, t.green16_lo, t.red16_hi, t.green16_hi);
    }

    // For a format of `pixel_size` bytes; in the 4-byte formats the fourth
    // byte is 0.
    template <int32 pixel_size> __attribute__((always_inline)) uint32 word(Rgb c) const
    {
        if constexpr (pixel_size == 2)
            return uint32(fLowBlue[c.blue] | fLowGreen[c.green]) | uint32(fHighRed[c.red] | fHighGreen[c.green]) << 8;
        else
            return c.blue | uint32(c.green) << 8 | uint32(c.red) << 16;
    }

private:
    void set_tables(const uint8* low_blue, const uint8* low_green, const uint8* high_red, const uint8* high_green)
    {
        fLowBlue = low_blue;
        fLowGreen = low_green;
        fHighRed = high_red;
        fHighGreen = high_green;
    }

    // The two bytes of a 16- or 15-bit pixel, each from two tables.
    const uint8* fLowBlue = nullptr;
    const uint8* fLowGreen = nullptr;
    const uint8* fHighRed = nullptr;
    const uint8* fHighGreen = nullptr;
};

// Writes one pixel of `format` to `out`; returns its size in bytes (0 for a
// format direct drawing does not support).
inline int32 encode_pixel(const ColorTables& t, color_space format, Rgb c, uint8* out)
{
    const PixelWords words(t, format);
    const auto put = [&]<int32 size>() {
        const uint32 word = words.word<size>(c);
        for (int32 i = 0; i < size; i++)
            out[i] = uint8(word >> 8 * i);
        return size;
    };
    switch (bytes_per_pixel(format)) {
    case 4: return put.template operator()<4>();
    case 3: return put.template operator()<3>();
    case 2: return put.template operator()<2>();
    default: return 0;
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
[[maybe_unused]] inline __attribute__((always_inline)) bool inside_window(const BlockWriter& w, const uint8* address)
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
// width is `block_w` (0: any), for loops that write many blocks, with the
// pixel already a word of PixelWords. Each of the block's rows is a fixed run
// of stores of it. Blocks must
// not be empty.
template <int32 pixel_size, int32 block_w> inline void fill_block_as(const BlockWriter& w, uint8* address, uint32 pixel)
{
    assert(inside_window(w, address) && "block outside the frame buffer's window");
    const RowPattern p = row_pattern<pixel_size>(pixel);
    const int32 bytes = (block_w > 0 ? block_w : w.block_w) * pixel_size;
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
