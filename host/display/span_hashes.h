#pragma once

#include <cstddef>

#include <SupportDefs.h>

// The 64-bit XXH3 hash of a row's row_bytes.
uint64 hash_row(const uint8* row, size_t row_bytes);

// Hashes of the spans a row of pixels is cut into, span_bytes each, the
// last one cut to row_bytes: one 64-bit XXH3 hash each into `hashes`, in the
// widest registers the processor has.
void hash_spans(const uint8* row, size_t row_bytes, size_t span_bytes, uint64* hashes);
