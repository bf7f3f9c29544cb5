/*
 * Rectangle arithmetic on four float edges. The changing methods work in place and return the
 * rectangle itself, so calls can be chained, while the operators give a new one. No method puts
 * swapped edges in order; IsValid tells whether they are.
 */
#pragma once

#include <algorithm>

#include <Point.h>
#include <SupportDefs.h>

// A rectangle with float edges; both edges are part of it, so the rectangle
// (0, 0, 9, 9) covers 10 x 10 pixels.
class BRect {
public:
    float left;
    float top;
    float right;
    float bottom;

    // An invalid rectangle, as the platform's default is.
    constexpr BRect() : left(0), top(0), right(-1), bottom(-1) {}
    constexpr BRect(float l, float t, float r, float b) : left(l), top(t), right(r), bottom(b) {}
    constexpr BRect(BPoint leftTop, BPoint rightBottom)
        : left(leftTop.x), top(leftTop.y), right(rightBottom.x), bottom(rightBottom.y)
    {
    }

    // The distance between the edges, one less than the pixels covered: 9 for the edges 0 and 9.
    constexpr float Width() const { return right - left; }
    constexpr float Height() const { return bottom - top; }
    // The cast drops the fraction, so 9.75 becomes 9.
    constexpr int32 IntegerWidth() const { return static_cast<int32>(right - left); }
    constexpr int32 IntegerHeight() const { return static_cast<int32>(bottom - top); }
    constexpr bool IsValid() const { return left <= right && top <= bottom; }
    constexpr BPoint LeftTop() const { return BPoint(left, top); }
    constexpr BPoint RightBottom() const { return BPoint(right, bottom); }

    constexpr bool Contains(BPoint p) const { return p.x >= left && p.x <= right && p.y >= top && p.y <= bottom; }

    constexpr BRect& Set(float l, float t, float r, float b)
    {
        left = l;
        top = t;
        right = r;
        bottom = b;
        return *this;
    }
    constexpr BRect& OffsetBy(float dx, float dy)
    {
        left += dx;
        right += dx;
        top += dy;
        bottom += dy;
        return *this;
    }
    // Moves by the difference to the present corner, so the size stays.
    constexpr BRect& OffsetTo(float x, float y) { return OffsetBy(x - left, y - top); }
    // Negative amounts enlarge the rectangle; an inset of more than half its size leaves it
    // invalid.
    constexpr BRect& InsetBy(float dx, float dy)
    {
        left += dx;
        right -= dx;
        top += dy;
        bottom -= dy;
        return *this;
    }

    // Intersection.
    constexpr BRect operator&(const BRect& r) const
    {
        // Rectangles that don't meet give an invalid result: edges 0 to 9 and 20 to 29 give left
        // 20, right 9.
        return BRect(std::max(left, r.left), std::max(top, r.top), std::min(right, r.right),
            std::min(bottom, r.bottom));
    }
    // Union.
    constexpr BRect operator|(const BRect& r) const
    {
        // An invalid operand counts too: the default rectangle joined with (10, 10, 20, 20) gives
        // (0, 0, 20, 20).
        return BRect(std::min(left, r.left), std::min(top, r.top), std::max(right, r.right),
            std::max(bottom, r.bottom));
    }
    constexpr bool operator==(const BRect&) const = default;

    void PrintToStream() const;
};
