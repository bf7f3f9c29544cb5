#include "painter.h"

#include <algorithm>
#include <cstring>

#include "pixel_codec.h"
#include "solid_spans.h"

namespace emulation {

namespace {

bool pattern_is(const pattern& p, uint8 value)
{
    uint64 bits;
    std::memcpy(&bits, p.data, sizeof bits);
    return bits == value * 0x0101010101010101ull;
}

} // namespace

namespace {

// The pixels of a clipped rectangle, row by row.
struct Span {
    uint8* first;
    size_t row_bytes;
    int32 stride;
    clipping_rect r;
    int32 size;
    color_space format;

    uint8* row(int32 y) const { return first + int64(y - r.top) * stride; }
};

rgb_color average(rgb_color a, rgb_color b)
{
    return rgb_color { static_cast<uint8>((a.red + b.red) >> 1),
        static_cast<uint8>((a.green + b.green) >> 1), static_cast<uint8>((a.blue + b.blue) >> 1), 255 };
}

// Pixel by pixel, any pattern, in any format.
void fill_pattern(const Span& s, const pattern& p, rgb_color high, rgb_color low, drawing_mode mode)
{
    uint8 high_bytes[4];
    uint8 low_bytes[4];
    encode_pixel(s.format, high, high_bytes);
    encode_pixel(s.format, low, low_bytes);
    for (int32 y = s.r.top; y <= s.r.bottom; y++) {
        uint8* pixel = s.row(y);
        const uint8 row_bits = p.data[y & 7];
        for (int32 x = s.r.left; x <= s.r.right; x++, pixel += s.size) {
            const bool is_high = row_bits >> (7 - (x & 7)) & 1;
            if (mode == B_OP_BLEND)
                encode_pixel(s.format, average(is_high ? high : low, decode_pixel(s.format, pixel)), pixel);
            else
                std::memcpy(pixel, is_high ? high_bytes : low_bytes, static_cast<size_t>(s.size));
        }
    }
}

} // namespace

// FIXME: modes other than copy and blend draw as copy.
void Painter::FillRect(clipping_rect area, const pattern& p, rgb_color high, rgb_color low,
    drawing_mode mode)
{
    const clipping_rect r = intersection(area, fClip);
    if (r.left > r.right || r.top > r.bottom)
        return;
    if (fDrawn != nullptr)
        fDrawn->Mark(r);

    const int32 size = fTarget.PixelSize();
    const Span span { fTarget.RowAt(r.top) + int64(r.left) * size,
        static_cast<size_t>(r.right - r.left + 1) * size, fTarget.BytesPerRow(), r, size,
        fTarget.Format() };
    const bool solid_high = pattern_is(p, 0xff);
    const bool solid_low = pattern_is(p, 0);
    if (solid_high || solid_low) {
        const SpanRows rows { span.first, static_cast<int32>(span.row_bytes), span.stride,
            r.bottom - r.top + 1, span.format };
        if (mode == B_OP_BLEND)
            blend_solid(rows, solid_high ? high : low);
        else
            fill_solid(rows, solid_high ? high : low);
    } else {
        fill_pattern(span, p, high, low, mode);
    }
}

} // namespace emulation
