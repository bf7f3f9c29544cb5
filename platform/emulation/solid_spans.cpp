#include "solid_spans.h"

#include <bit>
#include <cstring>

#include "pixel_codec.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace emulation {

namespace {

// The compiler's vectors: SSE2 registers on x86-64, plain words elsewhere.
typedef uint8 u8x16 __attribute__((vector_size(16)));
typedef uint16 u16x8 __attribute__((vector_size(16)));
constexpr int32 chunk = 16;

// Sixteen bytes of a row of one repeated pixel, from each phase (the byte's
// place within a pixel) on; two- and four-byte pixels have only one.
struct Pattern {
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

inline u8x16 load(const uint8* p)
{
    u8x16 v;
    std::memcpy(&v, p, chunk);
    return v;
}

inline void store(uint8* p, const u8x16& v)
{
    std::memcpy(p, &v, chunk);
}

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
    case 4:
        return fill_rows<4>(s, p);
    case 3:
        return with_chunks(s.row_bytes, [&]<int32 chunks>() {
            if constexpr (chunks == 0)
                fill_rows<3>(s, p);
            else
                fill_three_byte_rows<chunks>(s, p);
        });
    default:
        return fill_rows<2>(s, p);
    }
}

namespace {

#if !defined(__SSE2__)
// (a + b) / 2 rounded down, bytewise, without carrying into the next byte.
inline u8x16 average_bytes(u8x16 a, u8x16 b)
{
    return (a & b) + ((a ^ b) >> 1);
}
#endif

// The same in a word of 4 or 8 bytes, carries between bytes masked off.
template <typename W> inline void average_word(uint8* at, const uint8* colour, const uint8* kept)
{
    constexpr W low_bits = W(0x7f7f7f7f7f7f7f7full);
    W a, b, k;
    std::memcpy(&a, at, sizeof a);
    std::memcpy(&b, colour, sizeof b);
    std::memcpy(&k, kept, sizeof k);
    a = ((a & b) + ((a ^ b) >> 1 & low_bits)) & k;
    std::memcpy(at, &a, sizeof a);
}

// Three- and four-byte pixels: every byte but a four-byte pixel's fourth is a
// channel, averaged with the colour's byte; the fourth becomes 0. Element p
// of colour, complement and kept starts at byte p of a pixel; a row's chunks
// start at a whole pixel, so four-byte pixels need only the first.
template <int32 size> struct BytePattern {
    static constexpr int32 phases = size == 4 ? 1 : 3;
    u8x16 colour[phases];
    u8x16 complement[phases];
    u8x16 kept[phases];

    explicit BytePattern(rgb_color c)
    {
        if constexpr (size == 3) {
            const uint8 pixel[3] = { c.blue, c.green, c.red };
            const Pattern p(pixel, 3);
            for (int32 phase = 0; phase < 3; phase++) {
                colour[phase] = p.from[phase];
                kept[phase] = ~u8x16 {};
            }
        } else {
            // The pixel as a word in memory's byte order, built in a register:
            // bytes stored one by one and read back whole wait for the stores.
            typedef uint32 u32x4 __attribute__((vector_size(16)));
            constexpr bool little = std::endian::native == std::endian::little;
            const uint32 b = c.blue, g = c.green, r = c.red;
            const uint32 word = little ? b | g << 8 | r << 16 : b << 24 | g << 16 | r << 8;
            const uint32 ones = little ? 0x00ffffff : 0xffffff00;
            colour[0] = u8x16(u32x4 { word, word, word, word });
            kept[0] = u8x16(u32x4 { ones, ones, ones, ones });
        }
        for (int32 phase = 0; phase < phases; phase++)
            complement[phase] = ~colour[phase];
    }
    u8x16 blend(u8x16 v, int32 phase) const
    {
        const int32 at = phases == 1 ? 0 : phase;
#if defined(__SSE2__)
        // Rounded down: the rounded-up average of the complements,
        // complemented; fewer steps between a load and its store.
        const __m128i up = _mm_avg_epu8(__m128i(~v), __m128i(complement[at]));
        return u8x16(_mm_andnot_si128(up, __m128i(kept[at])));
#else
        return average_bytes(v, colour[at]) & kept[at];
#endif
    }
};

// The row in chunks from its start, or in smaller words when it is narrower
// than one, none reaching past the row.
template <int32 size> void blend_bytes_row(uint8* row, int32 row_bytes, const BytePattern<size>& p)
{
    if (row_bytes >= chunk) {
        // The row's last chunk may overlap the one before; it is read
        // before either is written, so that its overlap is blended from
        // the same bytes, to the same bytes.
        const int32 last = row_bytes - chunk;
        const u8x16 tail = load(row + last);
        for (int32 o = 0; o < last; o += chunk)
            store(row + o, p.blend(load(row + o), o % size));
        store(row + last, p.blend(tail, last % size));
        return;
    }
    const uint8* colour = reinterpret_cast<const uint8*>(&p.colour[0]);
    const uint8* kept = reinterpret_cast<const uint8*>(&p.kept[0]);
    int32 t = 0;
    if (row_bytes >= 8) {
        average_word<uint64>(row, colour, kept);
        t = 8;
    }
    if (row_bytes - t >= 4) {
        average_word<uint32>(row + t, colour + t, kept + t);
        t += 4;
    }
    for (; t < row_bytes; t++)
        row[t] = static_cast<uint8>((row[t] + colour[t]) >> 1 & kept[t]);
}

// Rows of `chunks` chunks, as with_chunks has them. A row is read whole before
// any of it is written, for the last chunk's overlap.
template <int32 size, int32 chunks> void blend_bytes_rows(const SpanRows& s, const BytePattern<size>& p)
{
    const int32 last = s.row_bytes - chunk;
    const int32 last_phase = last % size;
    const int32 stride = s.stride;
    uint8* row = s.first;
    for (int32 r = s.rows; r > 0; r--, row += stride) {
        u8x16 v[chunks];
        for (int32 k = 0; k < chunks - 1; k++)
            v[k] = load(row + k * chunk);
        v[chunks - 1] = load(row + last);
        for (int32 k = 0; k < chunks - 1; k++)
            store(row + k * chunk, p.blend(v[k], k * chunk % size));
        store(row + last, p.blend(v[chunks - 1], last_phase));
    }
}

template <int32 size> void blend_bytes(const SpanRows& s, rgb_color c)
{
    const BytePattern<size> p(c);
    with_chunks(s.row_bytes, [&]<int32 chunks>() {
        if constexpr (chunks == 0) {
            for (int32 r = 0; r < s.rows; r++)
                blend_bytes_row<size>(s.first + int64(r) * s.stride, s.row_bytes, p);
        } else {
            blend_bytes_rows<size, chunks>(s, p);
        }
    });
}

// Channel c in 0 to 255 reduced to 5 or 6 bits: c x 31 / 255 and c x 63 /
// 255 rounded down, the division as (y + y / 256 + 1) / 256, which is exact
// for y below 65535. T is eight 16-bit lanes or one pixel in a uint32. In
// lanes, one step: the high half of c x 7968 or c x 16192, the same for every
// c in 0 to 255.
template <int32 bits, typename T> inline T reduce(T c)
{
#if defined(__SSE2__)
    if constexpr (sizeof(T) == chunk)
        return T(_mm_mulhi_epu16(__m128i(c), _mm_set1_epi16(bits == 5 ? 7968 : 16192)));
#endif
    const T y = c * (bits == 5 ? 31 : 63);
    return (y + (y >> 8) + 1) >> 8;
}

// A channel widened back to 8 bits, (v << 3) | (v >> 2) for 5 bits and
// (v << 2) | (v >> 4) for 6, taken from the pixel whose channel starts at
// bit `at`.
template <int32 bits, int32 at, typename T> inline T widened(T v)
{
    T high;
    if constexpr (at + bits >= 8)
        high = v >> (at + bits - 8);
    else
        high = v << (8 - bits - at);
    const T low = v >> (at + 2 * bits - 8);
    return (high & (0xff << (8 - bits) & 0xff)) | (low & ((1 << (8 - bits)) - 1));
}

// 16-bit pixel values averaged with the colour.
template <typename T> inline T blend_565(T v, rgb_color c)
{
    const T red = (widened<5, 11>(v) + uint16(c.red)) >> 1;
    const T green = (widened<6, 5>(v) + uint16(c.green)) >> 1;
    const T blue = (widened<5, 0>(v) + uint16(c.blue)) >> 1;
    return reduce<5>(red) << 11 | reduce<6>(green) << 5 | reduce<5>(blue);
}

// The top bit, alpha in B_RGBA15, is stored as 0.
template <typename T> inline T blend_555(T v, rgb_color c)
{
    const T red = (widened<5, 10>(v) + uint16(c.red)) >> 1;
    const T green = (widened<5, 5>(v) + uint16(c.green)) >> 1;
    const T blue = (widened<5, 0>(v) + uint16(c.blue)) >> 1;
    return reduce<5>(red) << 10 | reduce<5>(green) << 5 | reduce<5>(blue);
}

// Eight pixels, stored low byte first whatever the machine's byte order.
inline u16x8 load_words(const uint8* at)
{
    u16x8 v;
    std::memcpy(&v, at, chunk);
    if constexpr (std::endian::native == std::endian::big)
        v = v << 8 | v >> 8;
    return v;
}

inline void store_words(uint8* at, u16x8 v)
{
    if constexpr (std::endian::native == std::endian::big)
        v = v << 8 | v >> 8;
    std::memcpy(at, &v, chunk);
}

template <bool six_bit_green> void blend_words(const SpanRows& s, rgb_color c)
{
    const auto blend = [c]<typename T>(T v) { return six_bit_green ? blend_565<T>(v, c) : blend_555<T>(v, c); };
    for (int32 r = 0; r < s.rows; r++) {
        uint8* row = s.first + int64(r) * s.stride;
        int32 o = 0;
        if (s.row_bytes >= chunk) {
            // As blend_bytes_row: the last chunk is read before any is written.
            const int32 last = s.row_bytes - chunk;
            const u16x8 tail = load_words(row + last);
            for (; o < last; o += chunk)
                store_words(row + o, blend(load_words(row + o)));
            store_words(row + last, blend(tail));
            continue;
        }
        for (; o < s.row_bytes; o += 2) {
            const uint32 v = blend(uint32(row[o] | row[o + 1] << 8));
            row[o] = static_cast<uint8>(v);
            row[o + 1] = static_cast<uint8>(v >> 8);
        }
    }
}

} // namespace

bool span_kernel_available(SpanKernel kernel)
{
#if defined(__x86_64__)
    if (kernel == SpanKernel::wide) {
        // It may run among the constructors, before the processor's
        // features have been read for the library's other callers.
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2");
    }
#endif
    return kernel == SpanKernel::narrow;
}

// Narrow, the zero value, for any fill made before this is set.
const SpanKernel best_span_kernel = span_kernel_available(SpanKernel::wide) ? SpanKernel::wide : SpanKernel::narrow;

void blend_solid(const SpanRows& s, rgb_color color, SpanKernel kernel)
{
    switch (s.format) {
    case B_RGB16:
        return blend_words<true>(s, color);
    case B_RGB15:
    case B_RGBA15:
        return blend_words<false>(s, color);
    case B_RGB24:
        return blend_bytes<3>(s, color);
    default:
#if defined(__x86_64__)
        if (kernel == SpanKernel::wide && s.row_bytes >= 32)
            return blend_bytes4_wide(s, color);
#endif
        return blend_bytes<4>(s, color);
    }
}

} // namespace emulation
