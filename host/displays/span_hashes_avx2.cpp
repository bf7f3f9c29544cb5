/*
 * Gives the shared inline hash loops external names for this vector width's build.
 */
#include "displays/span_hashes_in.h"

void hash_spans_avx2(const uint8* row, size_t row_bytes, size_t span_bytes, uint64* hashes)
{
    hash_spans_in(row, row_bytes, span_bytes, hashes);
}

uint64 hash_row_avx2(const uint8* row, size_t row_bytes)
{
    return hash_row_in(row, row_bytes);
}
