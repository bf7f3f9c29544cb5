#pragma once

#include <bit>
#include <cstring>

#include "solid_spans.h"

namespace emulation {

// The compiler's vectors: 16-byte registers where the processor has them,
// plain words elsewhere.
typedef uint8 u8x16 __attribute__((vector_size(16)));

// Sixteen bytes of a row of one repeated pixel, from each phase (the byte's
// place within a pixel) on; two- and four-byte pixels have only one.
struct Pattern {
    static constexpr int32 chunk = 16;
    u8x16 from[3];

    Pattern(const uint8* pixel, int32 size)
    {
        if (size == 3 && std::endian::native == std::endian::little) {
            uint64 word[3];
            three_byte_words(pixel, word);
            typedef uint64 u64x2 __attribute__((vector_size(16)));
            for (int32 phase = 0; phase < 3; phase++) {
                const u64x2 v { word[phase], word[(phase + 2) % 3] };
                std::memcpy(&from[phase], &v, chunk);
            }
            return;
        }
        if (size == 3) {
            // 48 bytes, a whole number of pixels; the chunks at 0, 16 and 32
            // start at phases 0, 1 and 2.
            uint8 bytes[3 * chunk];
            for (int32 i = 0; i < 3 * chunk; i += 3)
                std::memcpy(bytes + i, pixel, 3);
            for (int32 k = 0; k < 3; k++)
                std::memcpy(&from[k], bytes + k * chunk, chunk);
            return;
        }
        uint32 word;
        if (size == 4) {
            std::memcpy(&word, pixel, 4);
        } else {
            uint16 half;
            std::memcpy(&half, pixel, 2);
            word = half | uint32(half) << 16; // the same two bytes twice, in any byte order
        }
        typedef uint32 u32x4 __attribute__((vector_size(16)));
        const u32x4 words { word, word, word, word };
        std::memcpy(&from[0], &words, chunk);
        from[1] = from[2] = from[0];
    }
    const u8x16& at(int32 offset, int32 size) const { return from[size == 3 ? offset % 3 : 0]; }
};

} // namespace emulation
