/*
 * Hashes a row of pixel bytes, whole or span by span, through the AVX2 functions where the
 * processor has them and otherwise through the copy of the loop compiled here.
 */
#include "displays/span_hashes.h"

#include "displays/span_hashes_in.h"

// In span_hashes_avx2.cpp, compiled for AVX2.
void hash_spans_avx2(const uint8* row, size_t row_bytes, size_t span_bytes, uint64* hashes);
uint64 hash_row_avx2(const uint8* row, size_t row_bytes);

namespace {

bool has_avx2()
{
#if defined(__x86_64__) || defined(__i386__)
    return __builtin_cpu_supports("avx2");
#else
    return false;
#endif
}

// Asked once, at static initialisation, so a row costs only a branch.
const bool avx2 = has_avx2();

} // namespace

uint64 hash_row(const uint8* row, size_t row_bytes)
{
    return avx2 ? hash_row_avx2(row, row_bytes) : hash_row_in(row, row_bytes);
}

void hash_spans(const uint8* row, size_t row_bytes, size_t span_bytes, uint64* hashes)
{
    if (avx2)
        hash_spans_avx2(row, row_bytes, span_bytes, hashes);
    else
        hash_spans_in(row, row_bytes, span_bytes, hashes);
}
