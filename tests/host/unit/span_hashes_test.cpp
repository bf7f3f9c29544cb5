#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#define XXH_INLINE_ALL
#include <xxhash.h>

#include "display/span_hashes.h"
#include "kernel_targets.h"

using SpanHashes = KernelTarget;

// Each instruction set's hashes are XXH3's, for rows and spans on either side
// of the lengths where XXH3 changes its loop (16, 128, 240 bytes and its
// 1024-byte stripes), the last span cut short.
TEST_P(SpanHashes, AreXxh3OfEachSpan)
{
    std::srand(5);
    std::vector<uint8> row(8000);
    for (uint8& byte : row)
        byte = static_cast<uint8>(std::rand());
    for (const size_t span : { 1, 16, 17, 128, 129, 240, 241, 1024, 1025, 2400 }) {
        for (const size_t row_bytes : { span, 3 * span - 1, 3 * span + 1 }) {
            SCOPED_TRACE(testing::Message() << span << "-byte spans of a " << row_bytes << "-byte row");
            ASSERT_LE(row_bytes, row.size());
            const size_t count = (row_bytes + span - 1) / span;
            std::vector<uint64> hashes(count);
            hash_spans(row.data(), row_bytes, span, hashes.data());
            for (size_t i = 0; i < count; i++) {
                const size_t from = i * span;
                const size_t bytes = std::min(span, row_bytes - from);
                EXPECT_EQ(hashes[i], XXH3_64bits(row.data() + from, bytes)) << "span " << i;
            }
            EXPECT_EQ(hash_row(row.data(), row_bytes), XXH3_64bits(row.data(), row_bytes));
        }
    }
}

INSTANTIATE_KERNEL_TARGETS(SpanHashes);
