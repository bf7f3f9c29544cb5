/*
 * A pair of float coordinates, (0, 0) by default, compared exactly.
 */
#pragma once

class BPoint {
public:
    float x;
    float y;

    constexpr BPoint() : x(0), y(0) {}
    constexpr BPoint(float x, float y) : x(x), y(y) {}

    constexpr bool operator==(const BPoint&) const = default;
};
