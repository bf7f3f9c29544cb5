#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "places.h"

// A block is drawn where float(x) <= limit; the whole-number bound must agree
// with that test for every x, including where floats are coarser than one.
TEST(Places, LastPlaceAgreesWithTheFloatComparison)
{
    constexpr float inf = std::numeric_limits<float>::infinity();
    const struct {
        float limit;
        int64 last;
    } cases[] = {
        { 0.0f, 0 },
        { 0.5f, 0 },
        { 1909.0f, 1909 },
        { 1909.75f, 1909 },
        { -0.5f, -1 },
        { -3.0f, -3 },
        // Spacing 2: 16777217 rounds (to even) down to 16777216.
        { 16777216.0f, 16777217 },
        // Spacing 64, then 128: up to half of it above rounds down, the tie
        // to the even neighbour.
        { 1.0e9f, 1000000032 },
        { 2147483520.0f, 2147483583 },
        { 2147483648.0f, INT32_MAX },
        { inf, INT32_MAX },
        { -2147483648.0f, -2147483584 },
        { -3.0e9f, int64(INT32_MIN) - 1 },
        { -inf, int64(INT32_MIN) - 1 },
        { std::nanf(""), int64(INT32_MIN) - 1 },
    };
    for (const auto& c : cases) {
        const int64 last = last_place_within(c.limit);
        EXPECT_EQ(last, c.last) << c.limit;
        if (last >= INT32_MIN) {
            EXPECT_LE(float(int32(last)), c.limit) << c.limit;
        }
        if (last < INT32_MAX) {
            EXPECT_FALSE(float(int32(last + 1)) <= c.limit) << c.limit;
        }
    }
}

TEST(Places, ContainsItsEdgesAndNothingBeyond)
{
    const struct {
        int64 min_x, min_y, max_x, max_y;
    } cases[] = {
        { 0, 0, 1910, 1073 },
        { 5, 7, 5, 7 },
        { INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX },
        { -4, -9, 0, 3 },
    };
    for (const auto& c : cases) {
        const Places p = Places::between(c.min_x, c.min_y, c.max_x, c.max_y);
        ASSERT_FALSE(p.empty);
        for (const int64 x : { c.min_x - 1, c.min_x, c.max_x, c.max_x + 1 }) {
            for (const int64 y : { c.min_y - 1, c.min_y, c.max_y, c.max_y + 1 }) {
                if (x < INT32_MIN || x > INT32_MAX || y < INT32_MIN || y > INT32_MAX)
                    continue;
                const bool inside = x >= c.min_x && x <= c.max_x && y >= c.min_y && y <= c.max_y;
                EXPECT_EQ(p.contains(int32(x), int32(y)), inside) << x << ", " << y;
            }
        }
    }
    // Bounds beyond int32 are cut to it; a minimum past the maximum is empty.
    const Places cut = Places::between(int64(INT32_MIN) - 5, 0, int64(INT32_MAX) + 5, 0);
    EXPECT_TRUE(cut.contains(INT32_MIN, 0) && cut.contains(INT32_MAX, 0));
    EXPECT_TRUE(Places::between(3, 0, 2, 10).empty);
    EXPECT_TRUE(Places::between(0, 0, 10, int64(INT32_MIN) - 1).empty);
}
