#include "places.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

int64 last_place_within(float limit)
{
    if (!(limit >= float(INT32_MIN)))
        return int64(INT32_MIN) - 1;
    if (limit >= 2147483648.0f)
        return INT32_MAX;
    // Exact: a float this large is whole. Beyond 2^24 a few integers above it
    // still round down to it.
    int64 x = int64(std::floor(limit));
    while (x < INT32_MAX && float(int32(x + 1)) <= limit)
        x++;
    return x;
}

Places Places::between(int64 min_x, int64 min_y, int64 max_x, int64 max_y)
{
    min_x = std::max<int64>(min_x, INT32_MIN);
    min_y = std::max<int64>(min_y, INT32_MIN);
    max_x = std::min<int64>(max_x, INT32_MAX);
    max_y = std::min<int64>(max_y, INT32_MAX);
    if (min_x > max_x || min_y > max_y)
        return Places {};
    return Places { int32(min_x), int32(min_y), uint32(max_x - min_x), uint32(max_y - min_y), false };
}
