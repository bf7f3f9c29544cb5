#pragma once

// The loop of hash_spans, compiled once for every vector width: included by
// one file per width, each with its own inline copy of XXH3.
#define XXH_INLINE_ALL
#include <xxhash.h>

#include <algorithm>
#include <cstddef>

#include <SupportDefs.h>

namespace {

inline uint64 hash_row_in(const uint8* row, size_t row_bytes)
{
    return XXH3_64bits(row, row_bytes);
}

inline void hash_spans_in(const uint8* row, size_t row_bytes, size_t span_bytes, uint64* hashes)
{
    size_t from = 0;
    // Whole spans are of one length, which the compiler sees.
    for (; from + span_bytes <= row_bytes; from += span_bytes)
        *hashes++ = XXH3_64bits(row + from, span_bytes);
    if (from < row_bytes)
        *hashes = XXH3_64bits(row + from, row_bytes - from);
}

} // namespace
