// The row hashes, built once for each instruction set that Highway targets:
// hwy/foreach_target.h includes this file again for each, inside that set's
// namespace, and the processor's best is picked at run time. Each set runs
// XXH3 with its own long-input loop, the one xxHash writes for its registers;
// the hash is the same in all.
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "display/span_hashes.cpp"
#include <hwy/foreach_target.h>

#include <hwy/highway.h>

#include <algorithm>
#include <cstddef>

#include "display/span_hashes.h"

#ifndef MOTESWARM_SPAN_HASHES_XXH3
#define MOTESWARM_SPAN_HASHES_XXH3
// On x86-64, the SSE2 and the AVX2 loops side by side, each marked with its
// instruction set, rather than the one the compiler's flags imply.
#if HWY_ARCH_X86
#include <immintrin.h>
#define XXH_X86DISPATCH
#define XXH_DISPATCH_AVX2 1
#define XXH_TARGET_SSE2 __attribute__((__target__("sse2")))
#define XXH_TARGET_AVX2 __attribute__((__target__("avx2")))
#endif
#define XXH_INLINE_ALL
#include <xxhash.h>
// The loops are xxHash's own, reached through its internal functions, whose
// names and signatures are those of 0.8.1 alone. Through the public
// XXH3_64bits_dispatch, a call and a dispatch for each 256-byte span, the
// finding of a 1920x1080 frame's changed tiles costs 7% more
// (bench/changed_tiles_bench); on another release, check the calls
// below against its xxhash.h, or hash through that.
static_assert(XXH_VERSION_NUMBER == 801, "span_hashes.cpp calls internal functions of xxHash 0.8.1");
#endif

HWY_BEFORE_NAMESPACE();
namespace span_hashes {
namespace HWY_NAMESPACE {

#if HWY_ARCH_X86 && HWY_MAX_BYTES >= 32
#define LONG_ACCUMULATE XXH3_accumulate_512_avx2
#define LONG_SCRAMBLE XXH3_scrambleAcc_avx2
#else
#define LONG_ACCUMULATE XXH3_accumulate_512
#define LONG_SCRAMBLE XXH3_scrambleAcc
#endif

// XXH3_64bits past 240 bytes, in this instruction set's loop.
XXH64_hash_t hash_long(const void* input, size_t len, XXH64_hash_t, const xxh_u8*, size_t)
{
    return XXH3_hashLong_64b_internal(input, len, XXH3_kSecret, sizeof(XXH3_kSecret), LONG_ACCUMULATE, LONG_SCRAMBLE);
}

#undef LONG_ACCUMULATE
#undef LONG_SCRAMBLE

HWY_INLINE uint64 hash(const uint8* bytes, size_t size)
{
    return XXH3_64bits_internal(bytes, size, 0, XXH3_kSecret, sizeof(XXH3_kSecret), hash_long);
}

uint64 hash_row(const uint8* row, size_t row_bytes) { return hash(row, row_bytes); }

void hash_spans(const uint8* row, size_t row_bytes, size_t span_bytes, uint64* hashes)
{
    size_t from = 0;
    // Whole spans are of one length, which the compiler sees.
    for (; from + span_bytes <= row_bytes; from += span_bytes)
        *hashes++ = hash(row + from, span_bytes);
    if (from < row_bytes)
        *hashes = hash(row + from, row_bytes - from);
}

} // namespace HWY_NAMESPACE
} // namespace span_hashes
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace span_hashes {

HWY_EXPORT(hash_row);
HWY_EXPORT(hash_spans);

uint64 best_hash_row(const uint8* row, size_t row_bytes) { return HWY_DYNAMIC_DISPATCH(hash_row)(row, row_bytes); }

void best_hash_spans(const uint8* row, size_t row_bytes, size_t span_bytes, uint64* hashes)
{
    HWY_DYNAMIC_DISPATCH(hash_spans)(row, row_bytes, span_bytes, hashes);
}

} // namespace span_hashes

uint64 hash_row(const uint8* row, size_t row_bytes) { return span_hashes::best_hash_row(row, row_bytes); }

void hash_spans(const uint8* row, size_t row_bytes, size_t span_bytes, uint64* hashes)
{
    span_hashes::best_hash_spans(row, row_bytes, span_bytes, hashes);
}
#endif
