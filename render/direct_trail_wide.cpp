// The direct trail walk for four-byte pixels in 256-bit registers. Only this
// file is built for AVX2 (render/CMakeLists.txt), and its walk is chosen only
// where the processor reports it.
#if defined(__x86_64__)

#include <immintrin.h>

#include <cassert>

#include "direct_trail.h"

namespace direct_trail_wide {

namespace {

// A row of 32 bytes or more: 32-byte stores, the last ending at the row's
// end, or a 16-byte one there where that is enough.
inline __attribute__((always_inline)) void write_row(uint8* row, int32 bytes, __m256i pixels)
{
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(row), pixels);
    if (bytes <= 48) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(row + bytes - 16), _mm256_castsi256_si128(pixels));
        return;
    }
    for (int32 offset = 32; offset + 32 < bytes; offset += 32)
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(row + offset), pixels);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(row + bytes - 32), pixels);
}

// The block as fill_block_as writes it, row by row.
template <int32 pixel_size, int32 block_w>
inline void write_block(const BlockWriter& w, uint8* address, uint32 pixel)
{
    static_assert(pixel_size == 4);
    assert(inside_window(w, address) && "block outside the frame buffer's window");
    const __m256i pixels = _mm256_set1_epi32(int32(pixel));
    const int32 bytes = (block_w > 0 ? block_w : w.block_w) * pixel_size;
    for (int32 r = 0; r < w.block_h; r++)
        write_row(address + intptr_t(r) * w.bytes_per_row, bytes, pixels);
}

#include "direct_trail.inl"

} // namespace

// The common widths of at least 8 pixels; narrower rows take the plain walk.
DirectTrail trail_for(int32 block_w)
{
    switch (block_w) {
    case 9: return &draw_direct_trail<4, 9>;
    case 12: return &draw_direct_trail<4, 12>;
    case 18: return &draw_direct_trail<4, 18>;
    default: return &draw_direct_trail<4, 0>;
    }
}

} // namespace direct_trail_wide

#endif
