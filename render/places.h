#pragma once

#include <SupportDefs.h>

// The greatest x with float(x) <= limit, x an int32; below INT32_MIN when
// there is none (limit below every int32, or NaN).
int64 last_place_within(float limit);

// Where a block's top-left pixel may lie for the block to be drawn: a
// rectangle of pixels, tested with one comparison a coordinate.
struct Places {
    int32 min_x = 0;
    int32 min_y = 0;
    uint32 x_span = 0; // max_x - min_x
    uint32 y_span = 0;
    bool empty = true;

    // The places from (min_x, min_y) to (max_x, max_y), edges included, that
    // are int32 coordinates.
    static Places between(int64 min_x, int64 min_y, int64 max_x, int64 max_y);

    // Only for a rectangle that is not empty.
    __attribute__((always_inline)) bool contains(int32 x, int32 y) const
    {
        // Wrapping differences: below the minimum is far above the span.
        return uint32(x) - uint32(min_x) <= x_span && uint32(y) - uint32(min_y) <= y_span;
    }
};
