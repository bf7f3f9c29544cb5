// The interaction's lanes in 256-bit registers. Only this file is built for
// AVX2 (engine/CMakeLists.txt), and the kernel is called only where the
// processor reports it.
#if defined(__x86_64__)

#include <immintrin.h>

#include "interaction_lanes.h"

namespace interaction_avx2 {

namespace {

typedef float f4 __attribute__((vector_size(16)));
typedef int32 i4 __attribute__((vector_size(16)));
typedef double d4 __attribute__((vector_size(32)));
typedef long long l4 __attribute__((vector_size(32)));
typedef float f8 __attribute__((vector_size(32)));
typedef int32 i8 __attribute__((vector_size(32)));

inline __attribute__((always_inline)) d4 sqrt4(d4 v)
{
    return _mm256_sqrt_pd(v);
}

inline __attribute__((always_inline)) int lane_bits(l4 m)
{
    return _mm256_movemask_pd(__m256d(m));
}

inline __attribute__((always_inline)) int lane_bits8(i8 m)
{
    return _mm256_movemask_ps(__m256(m));
}

} // namespace

#include "interaction_lanes.inl"

} // namespace interaction_avx2

#endif
