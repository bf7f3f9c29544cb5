#pragma once

#include <cstring>

#include <GraphicsDefs.h>
#include <Rect.h>

// From a view's coordinates, in floats, to the pixels whose centres they
// cover: the four edges of a rectangle in one register.
namespace emulation {

typedef float float2 __attribute__((vector_size(8)));
typedef float float4 __attribute__((vector_size(16)));
typedef int32 int4 __attribute__((vector_size(16)));

// floor(v + 0.5), the four edges at once: truncation, less one where that
// went up. A value beyond int32 truncates to INT32_MIN, as a single
// conversion of its floor would.
inline int4 nearest(float4 v)
{
    v = v + 0.5f;
    const int4 truncated = __builtin_convertvector(v, int4);
    const int4 went_up = (__builtin_convertvector(truncated, float4) > v) & (truncated != INT32_MIN);
    return truncated + went_up; // a true lane is -1
}

// The pixels whose centres lie in `r`, a rectangle in coordinates whose
// (0, 0) lies at `origin` on the display.
inline clipping_rect on_display(BRect r, BPoint origin)
{
    const int4 edges = nearest(float4 { r.left + origin.x, r.top + origin.y, r.right + origin.x, r.bottom + origin.y });
    return clipping_rect { edges[0], edges[1], edges[2], edges[3] };
}

// A rectangle's four edges in one register, put together from its two
// halves: a rectangle passed by value arrives in two registers, which then
// meet in one, where a read of all four edges from memory would wait for the
// stores of both halves.
[[gnu::always_inline]] inline float4 edges_of(const BRect& r)
{
    float2 top_left;
    float2 bottom_right;
    std::memcpy(&top_left, &r.left, sizeof top_left);
    std::memcpy(&bottom_right, &r.right, sizeof bottom_right);
    return __builtin_shufflevector(top_left, bottom_right, 0, 1, 2, 3);
}

// The pixels of on_display(r & bounds, origin) within `clip`, its four edges
// in one register all the way: the same rectangle, and one that is empty when
// r & bounds is not valid.
[[gnu::always_inline]] inline clipping_rect on_display_within(BRect r, BRect bounds, BPoint origin, clipping_rect clip)
{
    const float4 v = edges_of(r);
    const float4 b = edges_of(bounds);
    // As std::max and std::min take them, so that a NaN edge stays NaN.
    const float4 larger = v < b ? b : v;
    const float4 smaller = b < v ? b : v;
    const float4 clipped = __builtin_shufflevector(larger, smaller, 0, 1, 6, 7);
    const float4 far = __builtin_shufflevector(clipped, clipped, 2, 3, 2, 3);
    // Left and top no further than right and bottom, false for NaN: as
    // BRect::IsValid.
    const int4 valid = clipped <= far;
    if (!(valid[0] & valid[1]))
        return clipping_rect { 0, 0, -1, -1 };
    const int4 edges = nearest(clipped + float4 { origin.x, origin.y, origin.x, origin.y });
    int4 c;
    std::memcpy(&c, &clip, sizeof c);
    // Larger edges on the left and top, smaller on the right and bottom.
    const int4 take_edge = (edges > c) ^ int4 { 0, 0, -1, -1 };
    const int4 within = (edges & take_edge) | (c & ~take_edge);
    clipping_rect out;
    std::memcpy(&out, &within, sizeof out);
    return out;
}

} // namespace emulation
