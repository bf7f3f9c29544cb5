#pragma once

#include <GraphicsDefs.h>

namespace emulation {

// A clipped rectangle of a frame buffer: `rows` rows of `row_bytes` bytes,
// `stride` bytes apart, from `first` on. Callers must do clipping.
struct SpanRows {
    uint8* first;
    int32 row_bytes;
    int32 stride;
    int32 rows;
    color_space format;
};

// The rectangle in one colour: the pixel encoded once, each row a run of wide
// stores of it.
void fill_solid(const SpanRows& span, rgb_color color);

// Each pixel averaged with `color`, channel by channel, as the painter's rule
// has it: the pixel's channels read back wide, (colour + pixel) / 2 rounded
// down, stored as the format stores a colour. A row at a time, several
// pixels a step; a four-byte pixel's fourth byte becomes 0.
void blend_solid(const SpanRows& span, rgb_color color);

} // namespace emulation
