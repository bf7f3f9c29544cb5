// The blends, and the fill of four-byte rows of 32 bytes or more, built once
// for each instruction set that Highway targets: hwy/foreach_target.h
// includes this file again for each, inside that set's namespace, and the
// processor's best is picked at run time. The rows are the compiler's
// vectors, which each set lowers to its own registers, and Highway's
// operations where the compiler has none.
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "emulation/solid_span_kernels.cpp"
#include <hwy/foreach_target.h>

#include <hwy/highway.h>

#include <atomic>
#include <bit>
#include <cstring>

#include "pixel_codec.h"
#include "solid_spans.h"
#include "span_pattern.h"

HWY_BEFORE_NAMESPACE();
namespace emulation {
namespace HWY_NAMESPACE {

namespace hn = hwy::HWY_NAMESPACE;

typedef uint16 u16x8 __attribute__((vector_size(16)));
constexpr int32 chunk = 16;
constexpr int32 wide = 32;

// 16 bytes a register on every instruction set but the scalar fallback, and
// 32 where there are such registers (HWY_MAX_BYTES at least 32).
using Bytes16 = hn::CappedTag<uint8, chunk>;
using Wide = hn::CappedTag<uint8, wide>;
constexpr bool has_16 = hn::MaxLanes(Bytes16()) == chunk;

// A compiler vector as Highway's vector of the same bytes, and back: the same
// register, no instruction.
template <class D, typename V> HWY_INLINE hn::Vec<D> as_lanes(D, V v)
{
    static_assert(sizeof(V) == sizeof(hn::Vec<D>));
    return __builtin_bit_cast(hn::Vec<D>, v);
}

template <typename V, typename H> HWY_INLINE V as_vector(H v)
{
    static_assert(sizeof(V) == sizeof(H));
    return __builtin_bit_cast(V, v);
}

HWY_INLINE u8x16 load(const uint8* p)
{
    u8x16 v;
    std::memcpy(&v, p, chunk);
    return v;
}

HWY_INLINE void store(uint8* p, const u8x16& v) { std::memcpy(p, &v, chunk); }

// (a + b) / 2 rounded down, bytewise, without carrying into the next byte.
HWY_INLINE u8x16 average_bytes(u8x16 a, u8x16 b) { return (a & b) + ((a ^ b) >> 1); }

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
    HWY_INLINE u8x16 blend(u8x16 v, int32 phase) const
    {
        const int32 at = phases == 1 ? 0 : phase;
        if constexpr (has_16) {
            // Rounded down: the rounded-up average of the complements,
            // complemented; fewer steps between a load and its store.
            const Bytes16 d;
            const auto up = hn::AverageRound(as_lanes(d, ~v), as_lanes(d, complement[at]));
            return as_vector<u8x16>(hn::AndNot(up, as_lanes(d, kept[at])));
        } else {
            return average_bytes(v, colour[at]) & kept[at];
        }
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

template <int32 size> HWY_NOINLINE void blend_bytes(const SpanRows& s, rgb_color c)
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
// for y below 65535. T is eight or sixteen 16-bit lanes or one pixel in a
// uint32. In
// lanes, one step: the high half of c x 7968 or c x 16192, the same for every
// c in 0 to 255.
template <int32 bits, typename T> HWY_INLINE T reduce(T c)
{
    if constexpr (has_16 && sizeof(T) == chunk) {
        const hn::Repartition<uint16, Bytes16> d;
        return as_vector<T>(hn::MulHigh(as_lanes(d, c), hn::Set(d, uint16(bits == 5 ? 7968 : 16192))));
    }
#if HWY_MAX_BYTES >= 32
    if constexpr (sizeof(T) == wide) {
        const hn::Repartition<uint16, Wide> d;
        return as_vector<T>(hn::MulHigh(as_lanes(d, c), hn::Set(d, uint16(bits == 5 ? 7968 : 16192))));
    }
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

template <bool six_bit_green> HWY_NOINLINE void blend_words(const SpanRows& s, rgb_color c)
{
    const auto blend = [c]<typename T>(T v)
                           HWY_ATTR { return six_bit_green ? blend_565<T>(v, c) : blend_555<T>(v, c); };
#if HWY_MAX_BYTES >= 32
    if (s.row_bytes > chunk && s.row_bytes <= wide) {
        // Rows of 9 to 16 pixels: the two chunks, read before either is
        // written, blended side by side in one 32-byte register.
        typedef uint16 u16x16 __attribute__((vector_size(32)));
        const Wide d;
        const hn::Half<Wide> half;
        const int32 last = s.row_bytes - chunk;
        uint8* row = s.first;
        for (int32 r = s.rows; r > 0; r--, row += s.stride) {
            const auto both = hn::Combine(d, hn::LoadU(half, row + last), hn::LoadU(half, row));
            u16x16 v = as_vector<u16x16>(both);
            if constexpr (std::endian::native == std::endian::big)
                v = v << 8 | v >> 8;
            v = blend(v);
            if constexpr (std::endian::native == std::endian::big)
                v = v << 8 | v >> 8;
            const auto blended = as_lanes(d, v);
            hn::StoreU(hn::LowerHalf(half, blended), half, row);
            hn::StoreU(hn::UpperHalf(half, blended), half, row + last);
        }
        return;
    }
#endif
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

#if HWY_MAX_BYTES >= 32
// Four-byte pixels in 32-byte registers: the same steps as the 16-byte
// blend, the fourth byte of each pixel 0.
struct WidePattern {
    hn::Vec<Wide> complement;
    hn::Vec<Wide> kept;

    explicit WidePattern(rgb_color c)
    {
        const hn::Repartition<uint32, Wide> words;
        const Wide d;
        complement = hn::BitCast(d, hn::Set(words, ~(c.blue | uint32(c.green) << 8 | uint32(c.red) << 16)));
        kept = hn::BitCast(d, hn::Set(words, 0x00ffffffu));
    }
    HWY_INLINE hn::Vec<Wide> blend(hn::Vec<Wide> v) const
    {
        return hn::AndNot(hn::AverageRound(hn::Not(v), complement), kept);
    }
    HWY_INLINE hn::Vec<Bytes16> blend(hn::Vec<Bytes16> v) const
    {
        const hn::Half<Wide> half;
        return hn::AndNot(hn::AverageRound(hn::Not(v), hn::LowerHalf(half, complement)), hn::LowerHalf(half, kept));
    }
};

HWY_NOINLINE void blend_bytes4_wide(const SpanRows& s, rgb_color c)
{
    const Wide d;
    const hn::Half<Wide> half;
    const WidePattern p(c);
    const int32 stride = s.stride;
    uint8* row = s.first;
    if (s.row_bytes <= wide + chunk) {
        // One wide chunk and a 16-byte one that ends at the row's end, both
        // read before either is written, for their overlap.
        const int32 last = s.row_bytes - chunk;
        for (int32 r = s.rows; r > 0; r--, row += stride) {
            const auto head = hn::LoadU(d, row);
            const auto tail = hn::LoadU(half, row + last);
            hn::StoreU(p.blend(head), d, row);
            hn::StoreU(p.blend(tail), half, row + last);
        }
        return;
    }
    // Wide chunks, the last ending at the row's end and read first.
    const int32 last = s.row_bytes - wide;
    for (int32 r = s.rows; r > 0; r--, row += stride) {
        const auto tail = hn::LoadU(d, row + last);
        for (int32 o = 0; o < last; o += wide)
            hn::StoreU(p.blend(hn::LoadU(d, row + o)), d, row + o);
        hn::StoreU(p.blend(tail), d, row + last);
    }
}
#endif

// Each format's blend is a function of its own, so that this is a switch of
// jumps, with none of their registers to save.
void blend_rows(const SpanRows& s, rgb_color color)
{
    switch (s.format) {
    case B_RGB16: return blend_words<true>(s, color);
    case B_RGB15:
    case B_RGBA15: return blend_words<false>(s, color);
    case B_RGB24: return blend_bytes<3>(s, color);
    default:
#if HWY_MAX_BYTES >= 32
        if (s.row_bytes >= wide)
            return blend_bytes4_wide(s, color);
#endif
        return blend_bytes<4>(s, color);
    }
}

void fill_four_byte_rows(uint8* first, int32 row_bytes, int32 stride, int32 rows, uint32 pixel)
{
#if HWY_MAX_BYTES >= 32
    {
        const Wide d;
        const hn::Half<Wide> half;
        const auto words = hn::BitCast(d, hn::Set(hn::Repartition<uint32, Wide>(), pixel));
        uint8* row = first;
        if (row_bytes <= wide + chunk) {
            // One wide store and a 16-byte one that ends at the row's end.
            const int32 last = row_bytes - chunk;
            for (int32 r = rows; r > 0; r--, row += stride) {
                hn::StoreU(words, d, row);
                hn::StoreU(hn::LowerHalf(half, words), half, row + last);
            }
            return;
        }
        const int32 last = row_bytes - wide;
        for (int32 r = rows; r > 0; r--, row += stride) {
            for (int32 o = 0; o < last; o += wide)
                hn::StoreU(words, d, row + o);
            hn::StoreU(words, d, row + last);
        }
    }
#else
    {
        with_chunks(row_bytes, [&]<int32 chunks>() HWY_ATTR {
            if constexpr (chunks == 0)
                fill_solid_any(first, row_bytes, stride, rows, pixel, 4);
            else
                fill_chunks<chunks>(first, row_bytes, stride, rows, pixel);
        });
    }
#endif
}

} // namespace HWY_NAMESPACE
} // namespace emulation
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace emulation {

HWY_EXPORT(blend_rows);
HWY_EXPORT(fill_four_byte_rows);

#if (HWY_TARGETS & (HWY_TARGETS - 1)) == 0
// One instruction set: nothing to choose.
#define SPAN_KERNEL(name) HWY_DYNAMIC_DISPATCH(name)
#else
namespace {

// Highway's choice, found once: a frame through a view is thousands of small
// fills, and asking the library for it each time costs about as much as the
// stores of one.
std::atomic<const hwy::ChosenTarget*> chosen_target { nullptr };

[[gnu::noinline, gnu::cold]] const hwy::ChosenTarget& find_chosen()
{
    const hwy::ChosenTarget* target = &hwy::GetChosenTarget();
    chosen_target.store(target, std::memory_order_relaxed);
    return *target;
}

[[gnu::always_inline]] inline const hwy::ChosenTarget& chosen()
{
    const hwy::ChosenTarget* target = chosen_target.load(std::memory_order_relaxed);
    return target != nullptr ? *target : find_chosen();
}

} // namespace

#define SPAN_KERNEL(name) (*HWY_DISPATCH_TABLE(name)[chosen().GetIndex()])
#endif

void blend_solid(const SpanRows& span, rgb_color color) { SPAN_KERNEL(blend_rows)(span, color); }

void fill_solid_rows4(uint8* first, int32 row_bytes, int32 stride, int32 rows, uint32 pixel)
{
    SPAN_KERNEL(fill_four_byte_rows)(first, row_bytes, stride, rows, pixel);
}

#undef SPAN_KERNEL

void choose_span_kernels(int64_t targets)
{
    hwy::SetSupportedTargetsForTest(targets);
    hwy::GetChosenTarget().Update(hwy::SupportedTargets());
}

} // namespace emulation
#endif
