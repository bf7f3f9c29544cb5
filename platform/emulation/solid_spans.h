#pragma once

#include <bit>
#include <cstdint>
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

// Rows of 32 bytes or more of four-byte pixels, in the widest registers the
// processor has (solid_span_kernels.cpp).
void fill_solid_rows4(uint8* first, int32 row_bytes, int32 stride, int32 rows, uint32 pixel);

// Keeps the kernels above to the instruction sets of Highway's mask
// `targets`, or with 0 lets them take the processor's best again: for tests,
// since the kits' choice of instruction set is their own.
void choose_span_kernels(int64_t targets);

// Eight bytes of a row of three-byte pixels from each phase (the byte's place
// within a pixel) on, as a little-endian machine stores them: built in
// registers. Sixteen bytes from a phase are its eight and then those of two
// phases on.
inline void three_byte_words(const uint8* pixel, uint64 (&word)[3])
{
    const uint64 b0 = pixel[0], b1 = pixel[1], b2 = pixel[2];
    const uint64 three[3] = { b0 | b1 << 8 | b2 << 16, b1 | b2 << 8 | b0 << 16, b2 | b0 << 8 | b1 << 16 };
    for (int32 phase = 0; phase < 3; phase++)
        word[phase] = three[phase] | three[phase] << 24 | three[phase] << 48;
}

// Calls f.template operator()<n>() with n the 16-byte chunks that a row of 16
// to 64 bytes takes, the last ending at the row's end, and n = 0 for any other
// row: the small blocks' rows are then fixed runs, with no loop within a row.
template <typename F> [[gnu::always_inline]] inline void with_chunks(int32 row_bytes, F&& f)
{
    constexpr int32 chunk = 16;
    switch (row_bytes < chunk ? 0 : (row_bytes + chunk - 1) / chunk) {
    case 1: return f.template operator()<1>();
    case 2: return f.template operator()<2>();
    case 3: return f.template operator()<3>();
    case 4: return f.template operator()<4>();
    default: return f.template operator()<0>();
    }
}

// Rows of `chunks` 16-byte stores, the last ending at the row's end; it
// starts at a whole pixel, so where it overlaps the one before it holds the
// same bytes.
template <int32 chunks>
[[gnu::always_inline]] inline void fill_chunks(uint8* row, int32 row_bytes, int32 stride, int32 rows, uint32 word)
{
    constexpr int32 chunk = 16;
    typedef uint32 u32x4 __attribute__((vector_size(16)));
    const u32x4 words { word, word, word, word };
    const int32 last = row_bytes - chunk;
    for (int32 r = rows; r > 0; r--, row += stride) {
        for (int32 k = 0; k < chunks - 1; k++)
            std::memcpy(row + k * chunk, &words, chunk);
        std::memcpy(row + last, &words, chunk);
    }
}

// The rectangle in one colour. Two- and four-byte pixels inline, and the
// three-byte rows of small blocks; the common small rows with no loop within
// a row: a frame through a view is thousands
// of small fills, and a call costs about as much as the stores of one.
[[gnu::always_inline]] inline void fill_solid(SpanRows s, rgb_color color)
{
    constexpr int32 chunk = 16;
    uint8 pixel[4] = {};
    const int32 size = encode_pixel(s.format, color, pixel);
    if (size == 0)
        return; // no screen holds such a format
    uint32 word;
    std::memcpy(&word, pixel, 4);
    if (size == 3 && std::endian::native == std::endian::little && s.row_bytes >= chunk && s.row_bytes <= 2 * chunk) {
        // Two stores a row, from phase 0 and from the last store's phase.
        uint64 words[3];
        three_byte_words(pixel, words);
        typedef uint64 u64x2 __attribute__((vector_size(16)));
        const int32 last = s.row_bytes - chunk;
        const int32 phase = last % 3;
        const u64x2 head { words[0], words[2] };
        const u64x2 tail { words[phase], words[(phase + 2) % 3] };
        uint8* row = s.first;
        for (int32 r = s.rows; r > 0; r--, row += s.stride) {
            std::memcpy(row, &head, chunk);
            std::memcpy(row + last, &tail, chunk);
        }
        return;
    }
    if (size == 3 || s.row_bytes < chunk)
        return fill_solid_any(s.first, s.row_bytes, s.stride, s.rows, word, size);
    if (size == 4 && s.row_bytes >= 2 * chunk)
        return fill_solid_rows4(s.first, s.row_bytes, s.stride, s.rows, word);
    if (size == 2) {
        uint16 half;
        std::memcpy(&half, pixel, 2);
        word = half | uint32(half) << 16; // the same two bytes twice, in any byte order
    }
    with_chunks(
        s.row_bytes, [&]<int32 chunks>() __attribute__((always_inline)) {
            if constexpr (chunks == 0)
                fill_solid_any(s.first, s.row_bytes, s.stride, s.rows, word, size);
            else
                fill_chunks<chunks>(s.first, s.row_bytes, s.stride, s.rows, word);
        });
}

// Each pixel averaged with `color`, channel by channel, as the painter's rule
// has it: the pixel's channels read back wide, (colour + pixel) / 2 rounded
// down, stored as the format stores a colour. A row at a time, several
// pixels a step, in the widest registers the processor has; a four-byte
// pixel's fourth byte becomes 0.
void blend_solid(const SpanRows& span, rgb_color color);

} // namespace emulation
