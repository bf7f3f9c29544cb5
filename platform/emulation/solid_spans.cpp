#include "solid_spans.h"

#include <bit>
#include <cstring>

#include "pixel_codec.h"
#include "span_pattern.h"

namespace emulation {

namespace {

constexpr int32 chunk = 16;

inline void store(uint8* p, const u8x16& v) { std::memcpy(p, &v, chunk); }

// Rows shorter than one store: pixel by pixel.
void fill_narrow(const SpanRows& s, const uint8* pixel, int32 size)
{
    for (int32 r = 0; r < s.rows; r++) {
        uint8* row = s.first + int64(r) * s.stride;
        for (int32 o = 0; o < s.row_bytes; o += size)
            std::memcpy(row + o, pixel, static_cast<size_t>(size));
    }
}

} // namespace

namespace {

// Three-byte pixels in rows of `chunks` stores, the small blocks' rows with no
// loop within a row; each store's phase is known before the rows start.
template <int32 chunks> void fill_three_byte_rows(const SpanRows& s, const Pattern& p)
{
    const int32 last = s.row_bytes - chunk;
    const u8x16 tail = p.at(last, 3);
    uint8* row = s.first;
    for (int32 r = s.rows; r > 0; r--, row += s.stride) {
        for (int32 k = 0; k < chunks - 1; k++)
            store(row + k * chunk, p.from[k * chunk % 3]);
        store(row + last, tail);
    }
}

template <int32 size> void fill_rows(const SpanRows& s, const Pattern& p)
{
    // The last store of a row ends at its end and may overlap the one before:
    // it starts at a whole pixel, so it holds the same bytes there.
    const int32 last = s.row_bytes - chunk;
    for (int32 r = 0; r < s.rows; r++) {
        uint8* row = s.first + int64(r) * s.stride;
        for (int32 o = 0; o < last; o += chunk)
            store(row + o, p.at(o, size));
        store(row + last, p.at(last, size));
    }
}

} // namespace

void fill_solid_any(uint8* first, int32 row_bytes, int32 stride, int32 rows, uint32 word, int32 size)
{
    const SpanRows s { first, row_bytes, stride, rows, B_NO_COLOR_SPACE };
    uint8 pixel[4];
    std::memcpy(pixel, &word, 4);
    if (s.row_bytes < chunk)
        return fill_narrow(s, pixel, size);
    const Pattern p(pixel, size);
    switch (size) {
    case 4: return fill_rows<4>(s, p);
    case 3:
        return with_chunks(s.row_bytes, [&]<int32 chunks>() {
            if constexpr (chunks == 0)
                fill_rows<3>(s, p);
            else
                fill_three_byte_rows<chunks>(s, p);
        });
    default: return fill_rows<2>(s, p);
    }
}

} // namespace emulation
