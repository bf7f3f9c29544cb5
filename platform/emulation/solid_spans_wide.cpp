#include "solid_spans.h"

#include <immintrin.h>

namespace emulation {

namespace {

constexpr int32 wide = 32;
constexpr int32 chunk = 16;

// The same steps as the 16-byte blend: the rounded-up average of the
// complements, complemented, the fourth byte of each pixel 0.
struct WidePattern {
    __m256i complement;
    __m256i kept;
    __m256i ones;

    explicit WidePattern(rgb_color c)
        : complement(_mm256_set1_epi32(int32(~(c.blue | uint32(c.green) << 8 | uint32(c.red) << 16)))),
          kept(_mm256_set1_epi32(0x00ffffff)), ones(_mm256_set1_epi32(-1))
    {
    }
    __m256i blend(__m256i v) const
    {
        return _mm256_andnot_si256(_mm256_avg_epu8(_mm256_xor_si256(v, ones), complement), kept);
    }
    __m128i blend(__m128i v) const
    {
        const __m128i up = _mm_avg_epu8(_mm_xor_si128(v, _mm256_castsi256_si128(ones)),
            _mm256_castsi256_si128(complement));
        return _mm_andnot_si128(up, _mm256_castsi256_si128(kept));
    }
};

inline __m256i load_wide(const uint8* p)
{
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

inline void store_wide(uint8* p, __m256i v)
{
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v);
}

} // namespace

void fill_solid_wide(uint8* first, int32 row_bytes, int32 stride, int32 rows, uint32 pixel)
{
    const __m256i words = _mm256_set1_epi32(int32(pixel));
    uint8* row = first;
    if (row_bytes <= wide + chunk) {
        // One wide store and a 16-byte one that ends at the row's end.
        const int32 last = row_bytes - chunk;
        for (int32 r = rows; r > 0; r--, row += stride) {
            store_wide(row, words);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(row + last), _mm256_castsi256_si128(words));
        }
        return;
    }
    const int32 last = row_bytes - wide;
    for (int32 r = rows; r > 0; r--, row += stride) {
        for (int32 o = 0; o < last; o += wide)
            store_wide(row + o, words);
        store_wide(row + last, words);
    }
}

void blend_bytes4_wide(const SpanRows& s, rgb_color c)
{
    const WidePattern p(c);
    const int32 stride = s.stride;
    uint8* row = s.first;
    if (s.row_bytes <= wide + chunk) {
        // One wide chunk and a 16-byte one that ends at the row's end, both
        // read before either is written, for their overlap.
        const int32 last = s.row_bytes - chunk;
        for (int32 r = s.rows; r > 0; r--, row += stride) {
            const __m256i head = load_wide(row);
            const __m128i tail = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + last));
            store_wide(row, p.blend(head));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(row + last), p.blend(tail));
        }
        return;
    }
    // Wide chunks, the last ending at the row's end and read first.
    const int32 last = s.row_bytes - wide;
    for (int32 r = s.rows; r > 0; r--, row += stride) {
        const __m256i tail = load_wide(row + last);
        for (int32 o = 0; o < last; o += wide)
            store_wide(row + o, p.blend(load_wide(row + o)));
        store_wide(row + last, p.blend(tail));
    }
}

} // namespace emulation
