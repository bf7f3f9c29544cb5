#pragma once

#include <cstring>

#include <GraphicsDefs.h>

#include "pixel_codec.h"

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

// The rectangle in one pixel of `size` bytes, its bytes in memory order in
// `pixel`: each row a run of wide stores of it. Taken in registers, so that the
// inline fill below can end in a jump to it.
void fill_solid_any(uint8* first, int32 row_bytes, int32 stride, int32 rows, uint32 pixel, int32 size);

// The rectangle in one colour. Two- and four-byte pixels inline: a frame
// through a view is thousands of small fills, and a call costs about as much
// as the stores of one.
[[gnu::always_inline]] inline void fill_solid(SpanRows s, rgb_color color)
{
    constexpr int32 chunk = 16;
    uint8 pixel[4] = {};
    const int32 size = encode_pixel(s.format, color, pixel);
    if (size == 0)
        return; // no screen holds such a format
    uint32 word;
    std::memcpy(&word, pixel, 4);
    if (size == 3 || s.row_bytes < chunk)
        return fill_solid_any(s.first, s.row_bytes, s.stride, s.rows, word, size);
    if (size == 2) {
        uint16 half;
        std::memcpy(&half, pixel, 2);
        word = half | uint32(half) << 16; // the same two bytes twice, in any byte order
    }
    typedef uint32 u32x4 __attribute__((vector_size(16)));
    const u32x4 words { word, word, word, word };
    // The last store of a row ends at its end and may overlap the one before:
    // it starts at a whole pixel, so it holds the same bytes there.
    const int32 last = s.row_bytes - chunk;
    for (int32 r = 0; r < s.rows; r++) {
        uint8* row = s.first + int64(r) * s.stride;
        for (int32 o = 0; o < last; o += chunk)
            std::memcpy(row + o, &words, chunk);
        std::memcpy(row + last, &words, chunk);
    }
}

// Each pixel averaged with `color`, channel by channel, as the painter's rule
// has it: the pixel's channels read back wide, (colour + pixel) / 2 rounded
// down, stored as the format stores a colour. A row at a time, several
// pixels a step; a four-byte pixel's fourth byte becomes 0.
void blend_solid(const SpanRows& span, rgb_color color);

// The blend's registers: 16-byte ones everywhere, or 32-byte ones for rows of
// four-byte pixels, on x86-64 processors that have them. blend_solid takes
// the widest there is; each gives the same bytes.
enum class SpanKernel { narrow, wide };
bool span_kernel_available(SpanKernel kernel);
void blend_solid_with(SpanKernel kernel, const SpanRows& span, rgb_color color);

#if defined(__x86_64__)
// solid_spans_wide.cpp: four-byte pixels, rows of 32 bytes or more.
void blend_bytes4_wide(const SpanRows& span, rgb_color color);
#endif

} // namespace emulation
