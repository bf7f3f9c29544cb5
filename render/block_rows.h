#pragma once

#include <bit>
#include <cstring>

#include <SupportDefs.h>

// A block row written as a few wide stores of its pixel repeated, the last
// store overlapping the one before where the row is no multiple of its width.
// The vectors are the compiler's: SSE2 registers on x86-64, plain words where
// there are none.
typedef uint64 row_chunk __attribute__((vector_size(16)));

// The row's bytes from an offset on depend only on the offset's phase, its
// place within a pixel; two- and four-byte pixels repeat within every store,
// so all their phases are alike.
struct RowPattern {
    row_chunk chunk[3]; // 16 bytes from phase 0, 1, 2
    uint64 word[3];     // 8 bytes from phase 0, 1, 2
};

// `pixel` holds the pixel's bytes in memory order from its low end.
template <int32 pixel_size> inline __attribute__((always_inline)) RowPattern row_pattern(uint32 pixel)
{
    RowPattern p;
    if constexpr (std::endian::native == std::endian::little) {
        // In registers: the row from each phase.
        if constexpr (pixel_size == 3) {
            const uint64 from0 = pixel & 0xffffff;
            const uint64 from1 = from0 >> 8 | (from0 & 0xff) << 16;
            const uint64 from2 = from0 >> 16 | (from0 & 0xffff) << 8;
            p.word[0] = from0 | from0 << 24 | from0 << 48;
            p.word[1] = from1 | from1 << 24 | from1 << 48;
            p.word[2] = from2 | from2 << 24 | from2 << 48;
        } else {
            const uint64 word = pixel_size == 4 ? pixel | uint64(pixel) << 32
                                                : (pixel & 0xffff) * 0x0001000100010001ull;
            p.word[0] = p.word[1] = p.word[2] = word;
        }
    } else {
        // Ten bytes hold eight from every phase, in memory order.
        uint8 bytes[10];
        for (int32 i = 0; i < 10; i++)
            bytes[i] = uint8(pixel >> 8 * (i % pixel_size));
        for (int32 phase = 0; phase < 3; phase++)
            std::memcpy(&p.word[phase], bytes + (pixel_size == 3 ? phase : 0), 8);
    }
    // The second 8 bytes of a chunk start 8 bytes on, two phases later.
    p.chunk[0] = row_chunk { p.word[0], p.word[2] };
    p.chunk[1] = row_chunk { p.word[1], p.word[0] };
    p.chunk[2] = row_chunk { p.word[2], p.word[1] };
    return p;
}

namespace block_rows {

template <int32 pixel_size> constexpr int32 phase(int32 offset) { return pixel_size == 3 ? offset % 3 : 0; }

template <int32 pixel_size, size_t size>
inline __attribute__((always_inline)) void store(uint8* row, const RowPattern& p, int32 offset)
{
    if constexpr (size == 16)
        std::memcpy(row + offset, &p.chunk[phase<pixel_size>(offset)], size);
    else
        std::memcpy(row + offset, &p.word[phase<pixel_size>(offset)], size); // low bytes first
}

} // namespace block_rows

// The first `bytes` bytes of a row of pixels, bytes a multiple of the pixel
// size and at least 2. Inlined where `bytes` is a constant, it is a fixed run
// of stores.
template <int32 pixel_size>
inline __attribute__((always_inline)) void write_row(uint8* row, int32 bytes, const RowPattern& p)
{
    using block_rows::store;
    if (bytes >= 16) {
        for (int32 offset = 0; offset + 16 < bytes; offset += 16)
            store<pixel_size, 16>(row, p, offset);
        store<pixel_size, 16>(row, p, bytes - 16);
    } else if (bytes >= 8) {
        store<pixel_size, 8>(row, p, 0);
        store<pixel_size, 8>(row, p, bytes - 8);
    } else if (bytes >= 4) {
        store<pixel_size, 4>(row, p, 0);
        store<pixel_size, 4>(row, p, bytes - 4);
    } else {
        store<pixel_size, 2>(row, p, 0);
        store<pixel_size, 2>(row, p, bytes - 2);
    }
}
