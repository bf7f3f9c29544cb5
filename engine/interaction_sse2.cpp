// The interaction's lanes on the x86-64 baseline: 128-bit registers, the
// four-lane double vectors split in two by the compiler.
#if defined(__x86_64__)

#include <emmintrin.h>

#include "interaction_lanes.h"

// The four-lane vectors never cross a call: every helper is inlined.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace interaction_sse2 {

namespace {

typedef float f4 __attribute__((vector_size(16)));
typedef int32 i4 __attribute__((vector_size(16)));
typedef double d4 __attribute__((vector_size(32)));
typedef long long l4 __attribute__((vector_size(32)));
typedef float f8 __attribute__((vector_size(32)));
typedef int32 i8 __attribute__((vector_size(32)));
typedef double d2 __attribute__((vector_size(16)));
typedef long long l2 __attribute__((vector_size(16)));

inline __attribute__((always_inline)) d4 sqrt4(d4 v)
{
    const d2 low = _mm_sqrt_pd(d2 { v[0], v[1] });
    const d2 high = _mm_sqrt_pd(d2 { v[2], v[3] });
    return d4 { low[0], low[1], high[0], high[1] };
}

inline __attribute__((always_inline)) int lane_bits(l4 m)
{
    const l2 low { m[0], m[1] };
    const l2 high { m[2], m[3] };
    return _mm_movemask_pd(__m128d(low)) | _mm_movemask_pd(__m128d(high)) << 2;
}

inline __attribute__((always_inline)) int lane_bits8(i8 m)
{
    const i4 low { m[0], m[1], m[2], m[3] };
    const i4 high { m[4], m[5], m[6], m[7] };
    return _mm_movemask_ps(__m128(low)) | _mm_movemask_ps(__m128(high)) << 4;
}

} // namespace

#include "interaction_lanes.inl"

} // namespace interaction_sse2

#endif
