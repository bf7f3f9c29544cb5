// The interaction in lanes, built once for each instruction set that Highway
// targets: hwy/foreach_target.h includes this file again for each, inside
// that set's namespace, and the processor's best is picked at the first call.
//
// Row i, the pairs (i, j) for j > i, in two passes:
// - a float test, eight partners at a time, throws out the pairs that are
//   surely out of range and lists the others in partner order;
// - the listed partners, four at a time, are tested again exactly as the
//   pair loop tests them, on the double squared distance, and pushed.
// Each lane is a different partner, whose velocity takes its push from i;
// i's own velocity takes the lanes' pushes one after the other, in partner
// order. Every lane rounds exactly where the pair loop rounds; what a lane
// out of range computed is thrown away. The lanes are the compiler's vectors,
// which each instruction set lowers to its own registers, and Highway's
// operations where the compiler has none.

// The four-lane vectors never cross a call: every helper is inlined.
#pragma GCC diagnostic ignored "-Wpsabi"

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "interaction_lanes.cpp"
#include <hwy/foreach_target.h>

#include <hwy/highway.h>

#include "interaction_lanes.h"

HWY_BEFORE_NAMESPACE();
namespace interaction_lanes {
namespace HWY_NAMESPACE {

namespace hn = hwy::HWY_NAMESPACE;

typedef float f4 __attribute__((vector_size(16)));
typedef int32 i4 __attribute__((vector_size(16)));
typedef double d4 __attribute__((vector_size(32)));
typedef long long l4 __attribute__((vector_size(32)));
typedef float f8 __attribute__((vector_size(32)));
typedef int32 i8 __attribute__((vector_size(32)));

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

// Applies op to each group of lanes of v that the instruction set's registers
// hold of T (all of v where they hold it whole). The vectors wider than a
// register go by reference, whose passing no instruction set changes.
template <typename T, int32 n_all, typename V, typename Op> HWY_INLINE void by_registers(V& v, Op op)
{
    const hn::CappedTag<T, n_all> d;
    constexpr int32 n = int32(hn::MaxLanes(d));
    if constexpr (n == n_all) {
        v = as_vector<V>(op(as_lanes(d, v)));
    } else {
        typedef T part __attribute__((vector_size(n * sizeof(T))));
        part parts[n_all / n];
        __builtin_memcpy(parts, &v, sizeof v);
        for (part& p : parts)
            p = as_vector<part>(op(as_lanes(d, p)));
        __builtin_memcpy(&v, parts, sizeof v);
    }
}

// The correctly rounded square root of each lane, in place.
HWY_INLINE void sqrt4(d4& v)
{
    by_registers<double, 4>(v, [](auto lanes) HWY_ATTR { return hn::Sqrt(lanes); });
}

// Bit l set where lane l of a mask (all ones or all zeros) is set.
template <typename T, int32 n_all, typename V> HWY_INLINE int mask_bits(const V& m)
{
    const hn::CappedTag<T, n_all> d;
    constexpr int32 n = int32(hn::MaxLanes(d));
    T lanes[n_all];
    __builtin_memcpy(lanes, &m, sizeof m);
    int bits = 0;
    for (int32 at = 0; at < n_all; at += n) {
        uint8 part[8] = {};
        hn::StoreMaskBits(d, hn::MaskFromVec(hn::LoadU(d, lanes + at)), part);
        bits |= int(part[0]) << at;
    }
    return bits;
}

HWY_INLINE int lane_bits(const l4& m) { return mask_bits<int64_t, 4>(m); }

HWY_INLINE int lane_bits8(const i8& m) { return mask_bits<int32_t, 8>(m); }

constexpr int32 lanes = 4;
constexpr int32 wide_lanes = 8;

template <typename V> HWY_INLINE V load(const void* p)
{
    V v;
    __builtin_memcpy(&v, p, sizeof v);
    return v;
}

// The set bits of a four-bit mask, in order: the lanes of one test that go
// to the list.
constexpr int32 packed_lanes[16][lanes] = { { 0, 0, 0, 0 }, { 0, 0, 0, 0 }, { 1, 0, 0, 0 }, { 0, 1, 0, 0 },
    { 2, 0, 0, 0 }, { 0, 2, 0, 0 }, { 1, 2, 0, 0 }, { 0, 1, 2, 0 }, { 3, 0, 0, 0 }, { 0, 3, 0, 0 }, { 1, 3, 0, 0 },
    { 0, 1, 3, 0 }, { 2, 3, 0, 0 }, { 0, 2, 3, 0 }, { 1, 2, 3, 0 }, { 0, 1, 2, 3 } };

// A float bound that the squared distance summed in floats exceeds only when
// the double squared distance exceeds the range. Above 2^-60 the float sum
// (two rounded squares, one rounded sum) is within 2^-22 of the exact sum,
// relatively, so 2^-18 of headroom makes the test sure; a non-number range
// gives a non-number bound, which throws nothing out.
inline float surely_out_bound(double range_sq)
{
    double bound = range_sq * (1 + 0x1p-18);
    if (bound < 0x1p-60)
        bound = 0x1p-60;
    return static_cast<float>(bound);
}

// Appends the lanes of a four-bit mask, partners j to j + 3, to the list.
// No branch on the mask, which chance decides: all four lanes are stored and
// only the chosen ones move the list on.
HWY_INLINE int32 append(int32* list, int32 found, int32 j, int bits)
{
    i4 packed = load<i4>(packed_lanes[bits]);
    packed += j;
    __builtin_memcpy(list + found, &packed, sizeof packed);
    return found + __builtin_popcount(unsigned(bits));
}

// The partners j > i of spark i that may be in range, in partner order, into
// `list`; returns their count. The list has room for wide_lanes more.
HWY_INLINE int32 find_candidates(const InteractionColumns& c, int32 count, float bound, int32 i, int32* list)
{
    const float xi = c.x[i];
    const float yi = c.y[i];
    int32 found = 0;
    for (int32 j = i + 1; j < count; j += wide_lanes) {
        const f8 dx = load<f8>(c.x + j) - xi;
        const f8 dy = load<f8>(c.y + j) - yi;
        int bits = lane_bits8(~(dx * dx + dy * dy > bound));
        if (count - j < wide_lanes)
            bits &= (1 << (count - j)) - 1; // the columns' zero padding
        found = append(list, found, j, bits & 15);
        found = append(list, found, j + lanes, bits >> 4);
    }
    return found;
}

HWY_INLINE d4 squared_distance(f4 dx, f4 dy)
{
    const d4 wide_dx = __builtin_convertvector(dx, d4);
    const d4 wide_dy = __builtin_convertvector(dy, d4);
    return wide_dx * wide_dx + wide_dy * wide_dy;
}

// The listed partners of spark i, four at a time. Lanes past the end of the
// list take the padding slot past the last spark (position and weight 0) and
// are never pushed.
HWY_INLINE void push_candidates(const InteractionColumns& c, int32 count, double range_sq, int32 i, int32* list,
    int32 found)
{
    for (int32 l = found; l < found + lanes; l++)
        list[l] = count;
    const float xi = c.x[i];
    const float yi = c.y[i];
    const double weight_i = c.weight[i];
    float vx_i = c.vx[i];
    float vy_i = c.vy[i];
    for (int32 n = 0; n < found; n += lanes) {
        const int32* j = list + n;
        const f4 dx = f4 { c.x[j[0]], c.x[j[1]], c.x[j[2]], c.x[j[3]] } - xi;
        const f4 dy = f4 { c.y[j[0]], c.y[j[1]], c.y[j[2]], c.y[j[3]] } - yi;
        const d4 dist_sq = squared_distance(dx, dy);
        // The pair loop's test: out of range is dist_sq > range, so a
        // non-number stays in; a zero distance is out.
        int bits = lane_bits(~(dist_sq > range_sq) & (dist_sq != 0));
        if (found - n < lanes)
            bits &= (1 << (found - n)) - 1;
        // Vect2D::unit: the float rounding of the square root, a float
        // division, and (0, 0) for a zero length.
        d4 wide_length = dist_sq;
        sqrt4(wide_length);
        const f4 length = __builtin_convertvector(wide_length, f4);
        const i4 zero = length == 0;
        const f4 ux = zero ? f4 {} : dx / length;
        const f4 uy = zero ? f4 {} : dy / length;
        const d4 weight_j { c.weight[j[0]], c.weight[j[1]], c.weight[j[2]], c.weight[j[3]] };
        const f4 k_i = __builtin_convertvector(weight_j / dist_sq, f4);
        const f4 k_j = __builtin_convertvector(weight_i / dist_sq, f4);
        const f4 push_ix = ux * k_i;
        const f4 push_iy = uy * k_i;
        const f4 push_jx = -ux * k_j;
        const f4 push_jy = -uy * k_j;
        for (int32 l = 0; l < lanes; l++) {
            if ((bits >> l & 1) == 0)
                continue;
            vx_i = vx_i + push_ix[l];
            vy_i = vy_i + push_iy[l];
            c.vx[j[l]] = c.vx[j[l]] + push_jx[l];
            c.vy[j[l]] = c.vy[j[l]] + push_jy[l];
        }
    }
    c.vx[i] = vx_i;
    c.vy[i] = vy_i;
}

void interact(const InteractionColumns& c, int32 count, double range_sq)
{
    const float bound = surely_out_bound(range_sq);
    // A row lists at most every other spark; appending stores whole groups of
    // lanes and the last group is padded, past the last partner listed.
    int32 list[max_sparks + 2 * wide_lanes];
    for (int32 i = 0; i < count - 1; i++)
        push_candidates(c, count, range_sq, i, list, find_candidates(c, count, bound, i, list));
}

} // namespace HWY_NAMESPACE
} // namespace interaction_lanes
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace interaction_lanes {

HWY_EXPORT(interact);

void interact(const InteractionColumns& columns, int32 count, double range_sq)
{
    HWY_DYNAMIC_DISPATCH(interact)(columns, count, range_sq);
}

} // namespace interaction_lanes
#endif
