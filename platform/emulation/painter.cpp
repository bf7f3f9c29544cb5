/*
 * Blends solid rectangles and fills two-colour patterns, both in rectangles that the caller has
 * already clipped to the buffer and whose edges are inclusive.
 */
#include "painter.h"

#include <algorithm>
#include <cstring>

#include "pixel_codec.h"
#include "solid_spans.h"

namespace emulation {

namespace {

// Halves round down: 255 and 0 give 127. The sums are computed as int, so they cannot wrap at 255.
rgb_color average(rgb_color a, rgb_color b)
{
    return rgb_color { static_cast<uint8>((a.red + b.red) >> 1), static_cast<uint8>((a.green + b.green) >> 1),
        static_cast<uint8>((a.blue + b.blue) >> 1), 255 };
}

} // namespace

void blend_area(FrameBuffer& target, clipping_rect r, rgb_color color)
{
    const int32 size = target.PixelSize();
    blend_solid(SpanRows { target.RowAt(r.top) + int64(r.left) * size, (r.right - r.left + 1) * size,
                    target.BytesPerRow(), r.bottom - r.top + 1, target.Format() },
        color);
}

void Painter::fill_pattern(const SpanRows& s, clipping_rect r, const pattern& p, rgb_color high, rgb_color low,
    drawing_mode mode)
{
    uint8 high_bytes[4];
    uint8 low_bytes[4];
    const int32 size = encode_pixel(s.format, high, high_bytes);
    encode_pixel(s.format, low, low_bytes);
    for (int32 y = r.top; y <= r.bottom; y++) {
        uint8* pixel = s.first + int64(y - r.top) * s.stride;
        const uint8 row_bits = p.data[y & 7];
        for (int32 x = r.left; x <= r.right; x++, pixel += size) {
            // The pattern is anchored to the buffer, not to r, so neighbouring fills join without
            // a seam. Bit 7 is the leftmost pixel: x = 10 gives x & 7 = 2 and a shift by 5.
            const bool is_high = row_bits >> (7 - (x & 7)) & 1;
            if (mode == B_OP_BLEND)
                encode_pixel(s.format, average(is_high ? high : low, decode_pixel(s.format, pixel)), pixel);
            else
                std::memcpy(pixel, is_high ? high_bytes : low_bytes, static_cast<size_t>(size));
        }
    }
}

} // namespace emulation
