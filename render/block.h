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
};

// A block_w x block_h block whose top-left pixel is at `address`.
// Callers must do clipping and hold direct_lock.
void fill_block(const BlockWriter& writer, uint8* address, Rgb color);
