#pragma once

#include <GraphicsDefs.h>

#include "color_tables.h"
#include "spark.h"

// Writes one pixel of `format` to `out`; returns its size in bytes (0 for a
// format direct drawing does not support).
int32 encode_pixel(const ColorTables& tables, color_space format, Rgb color, uint8* out);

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
